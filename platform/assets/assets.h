// Designer assets by resource path ("data/levels/level_01", "templates/gate"),
// relative to the asset root: the folder named by the environment variable
// JR_ASSET_DIR; else the installed data beside the executable (PREFIX/share/NAME for
// PREFIX/bin/NAME, or share/NAME in the executable's own folder, NAME being the one the
// game registers with Storage::setAppName); else,
// for a build run from its tree, JR_SOURCE_DIR "/assets".
//
// Assets::load<T>(path) returns one shared instance per (type, path): everyone who
// names the same asset holds the same object. The cache belongs to the current
// Runtime, so a fresh Runtime::create() starts with nothing loaded.
//
// Records (types derived from AssetRecord) load from "<path>.json":
//     {"type": "LevelData", "_levelParts": ["templates/segments/straight"], ...}
// The type is created through the TypeRegistry and its fields are read strictly
// (an unknown field is an error); the record's name is the file's stem.
// Other asset types register a loader once:
//     Assets::registerLoader<Mesh>([](const std::string& path) { ... });
// after which shared_ptr<Mesh> fields of any document load through it.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/assets/fields.h"
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace rt {

class Assets {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& path)>;

    static std::string root();
    // The installed data folder of the application `name` for an executable at that
    // path, or "" when none is there.
    static std::string installedRootOf(const std::string& executable, const std::string& name);
    // The same for this process's executable and the registered application name
    // (found once the name is known).
    static std::string installedRoot();
    // Overrides the root for this process (tests); empty returns to the default.
    static void setRoot(const std::string& folder);
    // The file of a resource path: root + "/" + path (extension as given). A path that
    // leads outside the root (absolute, or climbing out with "..") is a DocumentError.
    static std::string resolve(const std::string& resourcePath);
    // A file name as error messages show it (relative to the source folder when inside it).
    static std::string displayPath(const std::string& file);
    // Reads a whole file (any bytes); throws DocumentError naming it when it is
    // missing or cannot be read (a folder in its place).
    static std::string readText(const std::string& file);
    // Parses JSON, throwing DocumentError "<file>: does not parse: ..." on failure,
    // also when arrays and objects nest deeper than kMaxJsonDepth.
    static Json parseJson(const std::string& text, const std::string& displayFile);
    // Documents are copied and checked recursively, so nesting is bounded before
    // anything walks them.
    static constexpr int kMaxJsonDepth = 256;
    // Empty when `text` nests at most `limit` deep, else where it goes deeper.
    static std::string nestingError(std::string_view text, int limit = kMaxJsonDepth);

    template <class T>
    static std::shared_ptr<T> load(const std::string& path) {
        if constexpr (std::is_base_of_v<AssetRecord, T>) {
            auto record = loadRecord(path);
            auto typed = std::dynamic_pointer_cast<T>(record);
            if (!typed) {
                const auto& found = *record;
                throw DocumentError(displayPath(resolve(path + ".json")) + ": is a " + detail::typeName(typeid(found)) +
                                    ", not a " + detail::typeName(typeid(T)));
            }
            return typed;
        } else {
            return std::static_pointer_cast<T>(loadErased(typeid(T), path));
        }
    }
    static std::shared_ptr<AssetRecord> loadRecord(const std::string& path);
    static std::shared_ptr<void> loadErased(const std::type_info& type, const std::string& path);

    template <class T>
    static void registerLoader(std::function<std::shared_ptr<T>(const std::string& path)> loader) {
        registerErased(typeid(T), [loader = std::move(loader)](const std::string& p) -> std::shared_ptr<void> { return loader(p); });
    }
    static void registerErased(std::type_index type, Loader loader);
    static bool hasLoader(std::type_index type);

    // The resource path an asset was loaded from, empty for assets made in code.
    static std::string pathOf(const void* asset);
    // Forgets every loaded asset of the current runtime.
    static void unloadAll();
};

// Resolves assets through the shared cache; documents without local ids use it.
class AssetFieldContext : public FieldContext {
public:
    std::shared_ptr<void> loadAsset(const std::type_info& type, const std::string& path) override {
        return Assets::loadErased(type, path);
    }
    std::string assetPath(const void* asset) override { return Assets::pathOf(asset); }
    Object* resolveLocal(const std::string&) override { return nullptr; }
    std::string localIdOf(const Object*) override { return {}; }
};

} // namespace rt
