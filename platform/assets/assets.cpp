#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace rt {

namespace {

std::string& rootOverride() {
    static std::string r;
    return r;
}

std::map<std::type_index, Assets::Loader>& loaders() {
    static std::map<std::type_index, Assets::Loader> l;
    return l;
}

using AssetKey = std::pair<std::type_index, std::string>;

// Per runtime, so tests that make a fresh runtime see freshly loaded records.
//
// Records may name each other in cycles. Ownership stays acyclic: a record owns
// the records it names, except one still being read further up the chain, which it
// names without owning. Once the first record of such a cycle is read, every other
// record of the cycle is handed out (and cached) as a pointer that keeps the first
// one alive, and through it the whole cycle.
struct AssetCache : FrameSystem {
    std::map<AssetKey, std::shared_ptr<void>> items;
    std::unordered_map<const void*, std::string> paths;

    struct Reading {
        const AssetRecord* record;
        size_t low;  // lowest chain position this record or what it read names back to
    };
    std::vector<Reading> chain;  // records whose fields are being read, outermost first
    struct Member {
        AssetKey key;
        AssetRecord* record;
        size_t position;
    };
    std::vector<Member> waiting;  // read records of a cycle whose first record is still being read
};

AssetCache& cache() { return Runtime::current().system<AssetCache>(); }

std::string stemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::string Assets::installedRootOf(const std::string& executable, const std::string& name) {
    namespace fs = std::filesystem;
    if (executable.empty() || name.empty()) return {};
    fs::path dir = fs::path(executable).parent_path();
    // An installed prefix (bin/ beside share/), or a folder unpacked flat.
    for (const fs::path& candidate : {dir / ".." / "share" / name, dir / "share" / name}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate / "scenes" / "build.json", ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

std::string Assets::installedRoot() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    // The executable never moves and the name is registered once at start-up, so the
    // answer is kept for the name it was found for.
    static std::mutex mutex;
    static std::string foundFor, installed;
    std::string name = Storage::appName();
    std::lock_guard lock(mutex);
    if (name != foundFor) {
        std::error_code ec;
        installed = installedRootOf(std::filesystem::read_symlink("/proc/self/exe", ec).string(), name);
        foundFor = name;
    }
    return installed;
#endif
}

std::string Assets::root() {
    if (!rootOverride().empty()) return rootOverride();
    if (const char* env = std::getenv("JR_ASSET_DIR"); env && *env) return env;
    if (std::string installed = installedRoot(); !installed.empty()) return installed;
    // A build run from its tree (developers, tests); the browser's package is at /assets.
    return std::string(JR_SOURCE_DIR) + "/assets";
}

void Assets::setRoot(const std::string& folder) {
    rootOverride() = folder;
    if (Runtime::exists()) unloadAll();
}

std::string Assets::resolve(const std::string& resourcePath) {
    // Documents name assets by paths inside the asset folder; one that climbs out of
    // it (or is absolute) would open whatever file it names.
    const std::filesystem::path path(resourcePath);
    const std::filesystem::path normal = path.lexically_normal();
    if (path.is_absolute() || (!normal.empty() && *normal.begin() == ".."))
        throw DocumentError("asset path '" + resourcePath + "' leads outside the asset folder " + displayPath(root()));
    return root() + "/" + resourcePath;
}

std::string Assets::displayPath(const std::string& file) {
    std::string source = std::string(JR_SOURCE_DIR) + "/";
    if (file.compare(0, source.size(), source) == 0) return file.substr(source.size());
    return file;
}

std::string Assets::readText(const std::string& file) {
    if (!Storage::exists(file)) throw DocumentError(displayPath(file) + ": no such file");
    try {
        return Storage::readAllText(file);
    } catch (const StorageError& e) {
        // A folder in a file's place, no permission, a read error.
        throw DocumentError(displayPath(file) + ": cannot be read: " + e.reason());
    }
}

std::string Assets::nestingError(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return "arrays and objects nest deeper than " + std::to_string(limit) + " levels at byte " + std::to_string(i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

Json Assets::parseJson(const std::string& text, const std::string& displayFile) {
    if (std::string deep = nestingError(text); !deep.empty()) throw DocumentError(displayFile + ": does not parse: " + deep);
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {  // also a number too large for a double (1e400)
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        throw DocumentError(displayFile + ": does not parse: " + what);
    }
}

std::shared_ptr<AssetRecord> Assets::loadRecord(const std::string& path) {
    AssetCache& c = cache();
    auto key = std::make_pair(std::type_index(typeid(AssetRecord)), path);
    if (auto it = c.items.find(key); it != c.items.end()) {
        auto found = std::static_pointer_cast<AssetRecord>(it->second);
        for (size_t k = 0; k < c.chain.size(); ++k)
            if (c.chain[k].record == found.get()) {
                // Named back by a record it is reading: not owned, or the cycle would never be freed.
                c.chain.back().low = std::min(c.chain.back().low, k);
                return std::shared_ptr<AssetRecord>(std::shared_ptr<AssetRecord>(), found.get());
            }
        return found;
    }

    std::string file = resolve(path + ".json");
    std::string shown = displayPath(file);
    Json j = parseJson(readText(file), shown);
    if (!j.is_object()) throw DocumentError(shown + ": expected an object with a \"type\", found " + j.type_name());
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) throw DocumentError(shown + ": field 'type': missing record type name");
    const TypeRegistry::Entry* entry = TypeRegistry::instance().find(t->get<std::string>());
    if (!entry || !entry->makeRecord)
        throw DocumentError(shown + ": field 'type': unknown record type '" + t->get<std::string>() + "'");

    std::shared_ptr<AssetRecord> record = entry->makeRecord();
    record->setName(stemOf(path));
    record->setAssetPath(path);
    // Cached before its fields are read, so records that name each other resolve.
    c.items[key] = record;
    c.paths[record.get()] = path;
    const size_t position = c.chain.size();
    c.chain.push_back({record.get(), position});
    auto forget = [&] {
        // Records of an unfinished cycle above this one may name it without owning it.
        while (!c.waiting.empty() && c.waiting.back().position > position) {
            c.paths.erase(c.waiting.back().record);
            c.items.erase(c.waiting.back().key);
            c.waiting.pop_back();
        }
        c.chain.resize(position);
        c.items.erase(key);
        c.paths.erase(record.get());
    };
    try {
        AssetFieldContext context;
        FieldIO io(FieldIO::Mode::Read, j, {}, &context, true);
        record->visitFields(io);
        io.checkUnknown({"type"});
    } catch (const DocumentError& e) {
        forget();
        throw DocumentError(shown + ": " + e.what());
    } catch (...) {
        forget();
        throw;
    }
    const size_t low = c.chain.back().low;
    c.chain.pop_back();
    if (low < position) {
        c.chain.back().low = std::min(c.chain.back().low, low);
        c.waiting.push_back({key, record.get(), position});
    } else {
        // First record of a cycle (or of none): the others of the cycle now keep it alive.
        while (!c.waiting.empty() && c.waiting.back().position > position) {
            c.items[c.waiting.back().key] = std::shared_ptr<AssetRecord>(record, c.waiting.back().record);
            c.waiting.pop_back();
        }
    }
    return record;
}

std::shared_ptr<void> Assets::loadErased(const std::type_info& type, const std::string& path) {
    if (type == typeid(AssetRecord)) return loadRecord(path);
    auto key = std::make_pair(std::type_index(type), path);
    if (auto it = cache().items.find(key); it != cache().items.end()) return it->second;
    auto l = loaders().find(type);
    if (l == loaders().end())
        throw DocumentError("'" + path + "': no asset loader for type " + detail::typeName(type));
    std::shared_ptr<void> asset = l->second(path);
    if (!asset) throw DocumentError("'" + path + "': the " + detail::typeName(type) + " loader returned nothing");
    AssetCache& c = cache();
    c.items[key] = asset;
    c.paths[asset.get()] = path;
    return asset;
}

void Assets::registerErased(std::type_index type, Loader loader) { loaders()[type] = std::move(loader); }

bool Assets::hasLoader(std::type_index type) { return loaders().count(type) > 0; }

std::string Assets::pathOf(const void* asset) {
    if (!asset || !Runtime::exists()) return {};
    auto& paths = cache().paths;
    auto it = paths.find(asset);
    return it == paths.end() ? std::string() : it->second;
}

void Assets::unloadAll() {
    AssetCache& c = cache();
    c.items.clear();
    c.paths.clear();
}

} // namespace rt
