/*
 * Keeps int, float and string values by key in one process-wide map and mirrors them to a JSON
 * file. Getters and setters go through loaded(), which reads the file on first use and again after
 * the data folder changes, so a plain lookup can do file work. Changes touch only the map and
 * raise the dirty flag, which save() clears once its write has succeeded. Nothing here locks the
 * map, so calls from several threads must not overlap.
 */
#include "platform/storage/key_value_store.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/math/float_text.h"
#include "platform/storage/storage.h"

namespace rt {
namespace {

using Value = std::variant<int, float, std::string>;

struct StoreState {
    bool loaded = false;
    std::uint64_t generation = 0;
    std::string path;
    std::map<std::string, Value> values;
    bool dirty = false;
};

StoreState& store() {
    static StoreState s;
    return s;
}

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// All or nothing: one unusable value throws, and load() then keeps an empty map rather than a
// partly filled one.
std::map<std::string, Value> parseStore(const std::string& text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Damaged(e.what());
    }
    if (!doc.is_object()) throw Damaged("the document is not a JSON object");
    std::map<std::string, Value> values;
    for (auto& [key, v] : doc.items()) {
        if (v.is_number_integer()) {
            // The parser stores non-negative integers as unsigned, so they are compared as such:
            // 18446744073709551615 read as signed would turn into -1 and pass. 2147483648 is
            // refused, -2147483648 is kept.
            bool fits = v.is_number_unsigned()
                            ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                            : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  v.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) throw Damaged("value of '" + key + "' does not fit an integer");
            values[key] = static_cast<int>(v.get<std::int64_t>());
        } else if (v.is_number_float()) {
            values[key] = static_cast<float>(v.get<double>());
        } else if (v.is_string()) {
            values[key] = v.get<std::string>();
        } else {
            throw Damaged("value of '" + key + "' is not an integer, a float or a text");
        }
    }
    return values;
}

// The shortest text that reads back as the same float, so the file shows 0.3, not 0.30000001.
double floatForJson(float f) {
    // JSON has no infinity or NaN; the library would write null, which parseStore rejects as
    // damage to the whole file.
    if (!std::isfinite(f)) return 0.0;
    return std::strtod(shortestFloatText(f).c_str(), nullptr);
}

void load(StoreState& s) {
    s.values.clear();
    s.dirty = false;
    s.loaded = true;
    // Taken before the path, so a folder change between the two lines leaves an old number here
    // and causes another load.
    s.generation = Storage::dataPathGeneration();
    s.path = KeyValueStore::filePath();
    if (!Storage::exists(s.path)) return;
    std::string text;
    try {
        text = Storage::readAllText(s.path);
    } catch (const StorageError& e) {
        Log::error(std::string("[KeyValueStore] Error: ") + e.what());
        return;
    }
    try {
        s.values = parseStore(text);
    } catch (const Damaged& e) {
        // Every damaged copy is kept: a second damage must not overwrite the first.
        std::string where;
        try {
            // The copy is written before the original is removed, so a failed copy leaves the
            // damaged file in place. With the original gone, the next load finds no file and does
            // not report the same damage again.
            const std::string kept = Storage::keepDamagedCopy(s.path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            Storage::remove(s.path);
            where = "; kept as '" + kept + "'";
        } catch (const StorageError& copyError) {
            where = std::string("; could not keep a copy: ") + copyError.what();
        }
        Log::error("[KeyValueStore] Error: damaged store file '" + s.path + "': " + e.what() + where);
    }
}

StoreState& loaded() {
    auto& s = store();
    if (!s.loaded || s.generation != Storage::dataPathGeneration()) load(s);
    return s;
}

template <class T>
T get(const std::string& key, T defaultValue) {
    auto& s = loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    // Types are not converted: after setInt("a", 3), getFloat("a", 1) returns 1.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void set(const std::string& key, Value value) {
    auto& s = loaded();
    // try_emplace leaves an existing entry alone. An equal value of the same type returns without
    // raising dirty; int 3 and float 3 differ, because the variant also compares which type it
    // holds.
    auto [it, inserted] = s.values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = std::move(value);
    }
    s.dirty = true;
}

} // namespace

std::string KeyValueStore::filePath() { return Storage::dataPath() + "/" + FILE_NAME; }

int KeyValueStore::getInt(const std::string& key, int defaultValue) { return get<int>(key, defaultValue); }
void KeyValueStore::setInt(const std::string& key, int value) { set(key, value); }
float KeyValueStore::getFloat(const std::string& key, float defaultValue) { return get<float>(key, defaultValue); }
void KeyValueStore::setFloat(const std::string& key, float value) { set(key, value); }
std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
    return get<std::string>(key, defaultValue);
}
void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, value); }

bool KeyValueStore::hasKey(const std::string& key) { return loaded().values.count(key) != 0; }

void KeyValueStore::deleteKey(const std::string& key) {
    if (loaded().values.erase(key) != 0) store().dirty = true;
}

void KeyValueStore::deleteAll() {
    auto& s = loaded();
    if (!s.values.empty()) s.dirty = true;
    s.values.clear();
}

std::vector<std::string> KeyValueStore::keys() {
    std::vector<std::string> out;
    for (auto& [k, v] : loaded().values) out.push_back(k);
    return out;
}

void KeyValueStore::save() {
    // If the folder changed, loaded() has just dropped the unsaved changes and cleared dirty, so
    // old values are not written into the new folder.
    auto& s = loaded();
    if (!s.dirty) return;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, v] : s.values) {
        if (auto* i = std::get_if<int>(&v)) doc[key] = *i;
        else if (auto* f = std::get_if<float>(&v)) doc[key] = floatForJson(*f);
        else doc[key] = std::get<std::string>(v);
    }
    // The folder may have been removed since loading.
    s.path = filePath();
    // Invalid UTF-8 in a string becomes the replacement character instead of making dump throw. If
    // the write throws, dirty stays true and the next save() tries again.
    Storage::durableWriteText(s.path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    s.dirty = false;
}

void KeyValueStore::reload() { store().loaded = false; }

} // namespace rt
