// The key-value store's file ("prefs.json" in the data folder), loaded, read, changed and saved.
#include "fuzz_support.h"
#include "platform/storage/key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jrfuzz::writeFile("data/prefs.json", data, size);
    rt::KeyValueStore::reload();
    for (const std::string& key : rt::KeyValueStore::keys()) {
        rt::KeyValueStore::getInt(key);
        rt::KeyValueStore::getFloat(key);
        rt::KeyValueStore::getString(key);
    }
    rt::KeyValueStore::setInt("fuzz", 1);
    rt::KeyValueStore::save();
    // What was saved loads again without complaint and keeps the new key.
    rt::KeyValueStore::reload();
    if (rt::KeyValueStore::getInt("fuzz") != 1) std::abort();
    rt::KeyValueStore::deleteAll();
    return 0;
}
