// The key-value store's file ("prefs.json" in the data folder), loaded, read, changed and saved.
#include "fuzz_support.h"
#include "platform/storage/key_value_store.h"
#include <cstdio>
#include <optional>

namespace {

std::optional<std::string> contents(const std::string& path) {
    if (!rt::Storage::isFile(path)) return std::nullopt;
    return rt::Storage::readAllText(path);
}

// A save the file system refuses (a full disk, most often) is not the reader's fault:
// the game reports it with one line and plays on, and so does this target. What must
// hold is that the old file is still whole and no temporary is left beside it.
void checkFailedSave(const std::optional<std::string>& before, const rt::StorageError& e) {
    if (contents(rt::KeyValueStore::filePath()) != before) std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(rt::Storage::dataPath()))
        if (rt::Storage::isTemporaryFileName(entry.path().filename().string())) std::abort();
    static bool told = false;
    if (!told) std::fprintf(stderr, "kv_store: the store could not be saved: %s\n", e.what());
    told = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jrfuzz::writeFile("data/prefs.json", data, size);
    rt::KeyValueStore::reload();
    for (const std::string& key : rt::KeyValueStore::keys()) {
        rt::KeyValueStore::getInt(key);
        rt::KeyValueStore::getFloat(key);
        rt::KeyValueStore::getString(key);
    }
    rt::KeyValueStore::setInt("fuzz", 1);
    // After loading: a damaged file has been moved aside by now.
    const std::optional<std::string> before = contents(rt::KeyValueStore::filePath());
    try {
        rt::KeyValueStore::save();
    } catch (const rt::StorageError& e) {
        checkFailedSave(before, e);
        rt::KeyValueStore::reload();
        return 0;
    }
    // What was saved loads again without complaint and keeps the new key.
    rt::KeyValueStore::reload();
    if (rt::KeyValueStore::getInt("fuzz") != 1) std::abort();
    rt::KeyValueStore::deleteAll();
    return 0;
}
