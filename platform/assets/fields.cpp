/*
 * Holds the parts of field serialisation that need no template, so the header can do without the
 * registry, asset cache and scene types. Asset lookups go to the caller's context when there is
 * one, otherwise to the shared Assets. The JSON entry points wrap a value in a FieldIO and let its
 * visitFields drive the codecs.
 */
#include "platform/assets/fields.h"
#include "platform/assets/asset_record.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include <cstdlib>

namespace rt {

namespace detail {

std::string typeName(const std::type_info& type) {
    // Checked first because nameOf falls back to the raw type.name() for unregistered types, where
    // demangle gives a readable one.
    if (TypeRegistry::instance().find(std::type_index(type))) return TypeRegistry::instance().nameOf(type);
    return demangle(type);
}

std::shared_ptr<void> loadAsset(FieldContext* context, const std::type_info& type, const std::string& path) {
    return context ? context->loadAsset(type, path) : Assets::loadErased(type, path);
}

std::string assetPathOf(FieldContext* context, const std::shared_ptr<void>& asset) {
    return context ? context->assetPathOf(asset) : Assets::pathOf(asset.get());
}

std::string recordPath(const AssetRecord& record) { return record.assetPath(); }

Object* relatedObject(Object* found, bool (*accepts)(Object*)) {
    if (auto* g = dynamic_cast<GameObject*>(found)) {
        for (auto& c : g->components())
            if (accepts(c.get())) return c.get();
        return nullptr;
    }
    if (auto* c = dynamic_cast<Component*>(found)) {
        Object* owner = &c->gameObject();
        return accepts(owner) ? owner : nullptr;
    }
    return nullptr;
}

} // namespace detail

Json toJsonValue(const Serializable& value) {
    Json out = Json::object();
    FieldIO io(FieldIO::Mode::Write, out);
    // visitFields is non-const because the same visit also reads; in Write mode the codecs take
    // each value as const. With no context here, Ref fields come out as null.
    const_cast<Serializable&>(value).visitFields(io);
    return out;
}

std::string toJson(const Serializable& value) { return toJsonValue(value).dump(); }

void fromJsonOverwrite(const std::string& text, Serializable& value) {
    Json j = Assets::parseJson(text, "JSON text");
    // Looking up a member in a non-object finds nothing, so without this check an array would pass
    // and change no field.
    if (!j.is_object()) throw DocumentError(std::string("JSON text: expected an object, found ") + j.type_name());
    FieldIO io(FieldIO::Mode::Read, j);
    value.visitFields(io);
}

} // namespace rt
