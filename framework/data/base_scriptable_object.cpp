#include "framework/data/base_scriptable_object.h"

#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include <stdexcept>
#include <typeinfo>

namespace TolvarLib {

rt::Json BaseScriptableObject::getField(const std::string& fieldName) {
    rt::Json all = rt::Json::object();
    rt::FieldIO io(rt::FieldIO::Mode::Write, all);
    visitFields(io);
    auto it = all.find(fieldName);
    if (it == all.end()) throw std::out_of_range("record '" + className() + "' has no field '" + fieldName + "'");
    return *it;
}

void BaseScriptableObject::setField(const std::string& fieldName, const rt::Json& value) {
    getField(fieldName);  // unknown names are an error, not a silent no-op
    rt::Json one = rt::Json::object();
    one[fieldName] = value;
    readJsonText(one.dump(), *this, className() + "." + fieldName);
}

// typeid(*this) yields the most derived type, so a call through a base reference still finds the
// concrete record's name.
std::string BaseScriptableObject::className() const {
    return rt::TypeRegistry::instance().nameOf(typeid(*this));
}

std::string toJsonText(rt::Serializable& record) {
    rt::Json out = rt::Json::object();
    rt::FieldIO io(rt::FieldIO::Mode::Write, out);
    record.visitFields(io);
    return out.dump();
}

namespace {

void readText(std::string_view text, rt::Serializable& record, const std::string& source,
              const BaseScriptableObject* checked) {
    if (std::string deep = rt::Assets::nestingError(text); !deep.empty())
        throw rt::DocumentError("save text of " + source + " is not JSON: " + deep);
    // Parsed into a sorted map: the ordered form's inserts cost a search each, so a
    // text of many unknown keys took time growing with their square.
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw rt::DocumentError("save text of " + source + " is not JSON: " + e.what());
    }
    if (!parsed.is_object())
        throw rt::DocumentError("save text of " + source + " is not a JSON object but " + parsed.type_name());
    // Fields are read one by one, so a bad value half-way would leave a mix:
    // keep the old values to put back.
    rt::Json before = rt::Json::object();
    rt::FieldIO backup(rt::FieldIO::Mode::Write, before);
    record.visitFields(backup);
    // Only the declared fields are read; names the record does not have are ignored.
    rt::Json known = rt::Json::object();
    for (auto& [name, value] : before.items())
        if (auto it = parsed.find(name); it != parsed.end()) known[name] = rt::Json(*it);
    try {
        rt::FieldIO io(rt::FieldIO::Mode::Read, known);
        record.visitFields(io);
        if (checked) checked->checkStored(before);
    } catch (const std::exception& e) {
        rt::FieldIO restore(rt::FieldIO::Mode::Read, before);
        record.visitFields(restore);
        throw rt::DocumentError("save text of " + source + ": " + e.what());
    }
}

} // namespace

void readJsonText(std::string_view text, rt::Serializable& record, const std::string& source) {
    readText(text, record, source, nullptr);
}

void readStoredText(std::string_view text, BaseScriptableObject& record, const std::string& source) {
    readText(text, record, source, &record);
}

} // namespace TolvarLib
