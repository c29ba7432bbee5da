// The persistent key-value store: integers (what the framework needs), plus floats
// and strings, in one namespace of keys. Kept in memory and written to
// "<data folder>/prefs.json" by save() with a durable write.
//
// Loaded lazily from the current data folder; when Storage::setDataPath is called the
// next access reloads from the new folder, and changes not saved before are dropped.
// A store file that cannot be parsed is moved aside as "prefs.json.damaged", logged
// at error level, and the store starts empty.
//
// A getter for a key that holds another type returns the default.
#pragma once
#include <string>
#include <vector>

namespace rt {

class KeyValueStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";

    static int getInt(const std::string& key, int defaultValue = 0);
    static void setInt(const std::string& key, int value);
    static float getFloat(const std::string& key, float defaultValue = 0.0f);
    static void setFloat(const std::string& key, float value);
    static std::string getString(const std::string& key, const std::string& defaultValue = "");
    static void setString(const std::string& key, const std::string& value);

    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Sorted.
    static std::vector<std::string> keys();

    // Writes the store when it changed since the last load or save; throws StorageError.
    static void save();
    // Drops the in-memory state; the next access reads the file again.
    static void reload();
    static std::string filePath();
};

} // namespace rt
