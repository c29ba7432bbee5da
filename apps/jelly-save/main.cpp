// jelly-save: reads and writes the game's save files for designers and support.
//
//   jelly-save show FILE               the record as one JSON object on standard output
//   jelly-save write-legacy FILE JSON  a legacy save.dat from SaveGameData's members
//   jelly-save write-data FILE JSON    a database .sdata file (<Class>_<index>.sdata)
//
// show tells the two formats apart by content: the database's files hold one
// wrapped string, the legacy file a class record. JSON is the object's text,
// or "-" to read it from standard input. A damaged file or a bad object
// prints one line naming what was wrong and exits 1; bad usage exits 2.
#include "framework/data/base_scriptable_object.h"
#include "framework/data/data_so.h"
#include "framework/data/nrbf_string.h"
#include "framework/data/save_game_data.h"
#include "framework/data/save_load_manager.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/storage/storage.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

using TolvarLib::SaveGameData;
using TolvarLib::SaveLoadManager;
using Json = nlohmann::ordered_json;

namespace {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The float's shortest text, so 0.1f prints as 0.1 and not as its double expansion.
Json floatJson(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json legacyJson(const SaveGameData& d) {
    Json j = Json::object();
    j["currentLevel"] = d.currentLevel;
    j["totalGameCount"] = d.totalGameCount;
    j["goldCount"] = floatJson(d.goldCount);
    j["selectedLanguage"] = d.selectedLanguage;
    j["masterVolume"] = d.masterVolume;
    j["musicVolume"] = d.musicVolume;
    j["effectsVolume"] = d.effectsVolume;
    j["maxScore"] = floatJson(d.maxScore);
    j["collection"] = d.collection ? Json(d.collection->items) : Json(nullptr);
    j["selectedSkin"] = d.selectedSkin ? Json(*d.selectedSkin) : Json(nullptr);
    return j;
}

std::int32_t int32Of(const Json& v, const std::string& key) {
    if (!v.is_number_integer()) throw ToolError("'" + key + "' must be an integer, not " + v.dump());
    const auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max() ||
        (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max())))
        throw ToolError("'" + key + "' is " + v.dump() + ", beyond a 32-bit integer");
    return static_cast<std::int32_t>(n);
}

float floatOf(const Json& v, const std::string& key) {
    if (!v.is_number()) throw ToolError("'" + key + "' must be a number, not " + v.dump());
    return v.get<float>();
}

std::string textOf(const Json& v, const std::string& key) {
    if (!v.is_string()) throw ToolError("'" + key + "' must be a text, not " + v.dump());
    return v.get<std::string>();
}

// Members not given keep SaveGameData's defaults.
SaveGameData legacyFromJson(const Json& j) {
    SaveGameData d;
    for (auto& [key, v] : j.items()) {
        if (key == "currentLevel") d.currentLevel = int32Of(v, key);
        else if (key == "totalGameCount") d.totalGameCount = int32Of(v, key);
        else if (key == "goldCount") d.goldCount = floatOf(v, key);
        else if (key == "selectedLanguage") d.selectedLanguage = textOf(v, key);
        else if (key == "masterVolume") d.masterVolume = int32Of(v, key);
        else if (key == "musicVolume") d.musicVolume = int32Of(v, key);
        else if (key == "effectsVolume") d.effectsVolume = int32Of(v, key);
        else if (key == "maxScore") d.maxScore = floatOf(v, key);
        else if (key == "collection") {
            if (v.is_null()) {
                d.collection.reset();
                continue;
            }
            if (!v.is_array()) throw ToolError("'collection' must be an array of texts, not " + v.dump());
            d.collection = TolvarLib::TextList{};
            for (std::size_t i = 0; i < v.size(); ++i) d.collection->add(textOf(v[i], "collection[" + std::to_string(i) + "]"));
        } else if (key == "selectedSkin") {
            if (v.is_null()) d.selectedSkin.reset();
            else d.selectedSkin = textOf(v, key);
        } else {
            throw ToolError("SaveGameData has no member '" + key + "'");
        }
    }
    return d;
}

// `what` names the text in the error: "the stored text", "the JSON argument".
Json parseObject(const std::string& text, const std::string& what) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        throw ToolError(what + " is not JSON: " + e.what());
    }
    if (!j.is_object()) throw ToolError(what + " is not a JSON object but " + j.type_name());
    return j;
}

// The record class a database file is named after: "<Class>_<index>.sdata", also
// with the database's ".backup" or ".damaged..." after it.
std::shared_ptr<TolvarLib::BaseScriptableObject> recordFor(const std::string& file) {
    std::string name = file.substr(file.find_last_of('/') + 1);
    const std::string suffix = ".sdata";
    if (auto at = name.rfind(suffix + "."); at != std::string::npos) {
        const std::string rest = name.substr(at + suffix.size());
        if (rest == ".backup" || rest.rfind(".damaged", 0) == 0) name.resize(at + suffix.size());
    }
    const auto underscore = name.rfind('_');
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        underscore == std::string::npos)
        throw ToolError("a database file is named <Class>_<index>.sdata");
    const std::string className = name.substr(0, underscore);
    const auto* entry = rt::TypeRegistry::instance().find(className);
    std::shared_ptr<TolvarLib::BaseScriptableObject> record;
    if (entry && entry->makeRecord)
        record = std::dynamic_pointer_cast<TolvarLib::BaseScriptableObject>(entry->makeRecord());
    if (!record) throw ToolError("'" + className + "' is not a saved record class");
    return record;
}

// The build's data version (the progress record's asset value): a stored version
// above it is damage. 0, no check, when the tool runs without the game's assets.
std::int32_t buildDataVersion() {
    try {
        return rt::Assets::load<DataSO>("data/save/data")->version;
    } catch (const std::exception&) {
        return 0;
    }
}

bool isDatabaseFile(const rt::Bytes& bytes) { return bytes.size() > 17 && bytes[0] == 0x00 && bytes[17] == 0x06; }

Json show(const std::string& file) {
    const rt::Bytes bytes = rt::Storage::readAllBytes(file);
    if (!isDatabaseFile(bytes)) return legacyJson(SaveLoadManager::readFile(file));
    std::string text;
    try {
        text = TolvarLib::NrbfString::unwrap(bytes);
    } catch (const TolvarLib::SaveFormatError& e) {
        throw ToolError(std::string("damaged save file: ") + e.what());
    }
    Json shown = parseObject(text, "the stored text");
    // Read as the game reads it, so the tool reports the damage the game would.
    auto record = recordFor(file);
    if (auto* data = dynamic_cast<DataSO*>(record.get())) data->version = buildDataVersion();
    try {
        TolvarLib::readStoredText(text, *record, "the stored text");
    } catch (const std::exception& e) {
        throw ToolError(std::string("damaged save file: ") + e.what());
    }
    return shown;
}

// The given fields, checked against the record and put in its declared order.
std::string databaseText(const std::string& file, const Json& j) {
    auto record = recordFor(file);
    rt::Json declared = rt::Json::object();
    rt::FieldIO io(rt::FieldIO::Mode::Write, declared);
    record->visitFields(io);
    for (auto& [key, v] : j.items())
        if (!declared.contains(key)) throw ToolError(record->className() + " has no field '" + key + "'");
    try {
        TolvarLib::readJsonText(j.dump(), *record, "the JSON argument");
    } catch (const std::exception& e) {
        throw ToolError(e.what());
    }
    rt::Json out = rt::Json::object();
    for (auto& [key, v] : declared.items())
        if (j.contains(key)) out[key] = j[key];
    return out.dump();
}

Json parseArgument(const std::string& arg) {
    std::string text = arg;
    if (arg == "-") text.assign(std::istreambuf_iterator<char>(std::cin), {});
    return parseObject(text, "the JSON argument");
}

int usage() {
    std::cerr << "jelly-save: usage: jelly-save show FILE | write-legacy FILE JSON | write-data FILE JSON\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    rt::Log::setStderrEnabled(false);
    if (argc < 3) return usage();
    const std::string command = argv[1], file = argv[2];
    if (!(command == "show" && argc == 3) && !((command == "write-legacy" || command == "write-data") && argc == 4))
        return usage();
    try {
        if (command == "show") {
            std::cout << show(file).dump() << "\n";
        } else if (command == "write-legacy") {
            SaveLoadManager::writeFile(file, legacyFromJson(parseArgument(argv[3])));
        } else {
            const Json j = parseArgument(argv[3]);
            rt::Storage::durableWrite(file, TolvarLib::NrbfString::wrap(databaseText(file, j)));
        }
    } catch (const std::exception& e) {
        std::string what = e.what();
        // One line, whatever the message held.
        for (char& c : what)
            if (c == '\n' || c == '\r') c = ' ';
        std::cerr << "jelly-save: " << file << ": " << what << "\n";
        return 1;
    }
    return 0;
}
