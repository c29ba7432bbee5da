/*
 * Turns field declarations into JSON and back, and supplies the helpers the field codecs call.
 * Both directions run through visitFields: a FieldIO in write mode fills an empty object, one in
 * read mode looks each declared name up in parsed text. Asset lookups go to the caller's context
 * when there is one, otherwise to the shared Assets functions.
 */
#include "platform/assets/fields.h"
#include "platform/assets/asset_record.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace rt {

namespace detail {

std::string typeName(const std::type_info& type) {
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

namespace {
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
// Keeps one row of the edit table; `diagonal` saves the previous row's left neighbour before it is
// overwritten. "cat" to "cart" gives 1.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
} // namespace

std::string nearestName(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string key = lowered(name);
    std::string best;
    // The extra 1 pairs with the strict < below: a 5-letter name accepts up to 2 edits, a
    // 12-letter one up to 4. On a tie the earlier candidate wins.
    size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;  // farther than this is another name
    for (const std::string& c : candidates) {
        const size_t d = editDistance(key, lowered(c));
        if (d < bestDistance) bestDistance = d, best = c;
    }
    return best;
}

std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string near = nearestName(name, candidates);
    return near.empty() ? std::string() : " (did you mean '" + near + "'?)";
}

std::string nameList(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names) {
        if (n.empty()) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

} // namespace detail

Json toJsonValue(const Serializable& value) {
    Json out = Json::object();
    FieldIO io(FieldIO::Mode::Write, out);
    // visitFields is non-const because it also reads; in write mode the codecs take each value by
    // const reference.
    const_cast<Serializable&>(value).visitFields(io);
    return out;
}

std::string toJson(const Serializable& value) { return toJsonValue(value).dump(); }

void fromJsonOverwrite(const std::string& text, Serializable& value) {
    Json j = Assets::parseJson(text, "JSON text");
    // Without this check an array or number would match no field and silently leave the value
    // unchanged.
    if (!j.is_object()) throw DocumentError(std::string("JSON text: expected an object, found ") + j.type_name());
    FieldIO io(FieldIO::Mode::Read, j);
    // Fields are assigned as they are visited, so a throw midway leaves the earlier ones
    // overwritten.
    value.visitFields(io);
}

} // namespace rt
