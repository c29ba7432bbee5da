/*
 * Holds the progress record in memory, changes it on game events and direct calls, and writes it
 * out whole. Creation attaches the listeners and then loads; the load either reads the existing
 * file or builds and saves a fresh record, and ends by announcing completion. Whatever the source,
 * the one record in memory is what the getters show and what each save writes.
 */
#include "framework/data/save_load_manager.h"

#include "framework/core/framework_events.h"
#include "framework/core/listener_helpers.h"
#include "platform/assets/type_registry.h"
#include "platform/device/device.h"
#include "platform/device/system_language.h"
#include "platform/log/log.h"
#include "platform/storage/storage.h"

using rt::Log;
using rt::Storage;

namespace TolvarLib {

RT_REGISTER_COMPONENT(SaveLoadManager)

using namespace GenericEvents;

std::string SaveLoadManager::path() { return Storage::dataPath() + "/save.dat"; }

void SaveLoadManager::awake() {
    listen(true);
    try {
        loadFile();
    } catch (const std::exception& e) {
        Log::error(std::string("[SaveLoadManager::loadFile] Error: ") + e.what());
        // The only copy of the player's progress: keep it before a save can replace it.
        try {
            // Copies the raw bytes without parsing them, so it also works for a file the reader
            // rejects. A failed copy is logged and awake still completes.
            Storage::durableWrite(path() + ".damaged", Storage::readAllBytes(path()));
        } catch (const std::exception& copyError) {
            Log::error(std::string("[SaveLoadManager::loadFile] Error: ") + copyError.what());
        }
    }
}

void SaveLoadManager::onDestroy() { listen(false); }

void SaveLoadManager::listen(bool on) {
    // A repeated call with the same state does nothing, so no handler is registered twice.
    if (on == listening_) return;
    listening_ = on;
    auto each = [&](const std::string& name, void (SaveLoadManager::*method)(rt::Object*, const Event<int>&)) {
        // Removal builds its handler anew from the same object and method as the registration. One
        // list serves both directions, so an event added to it is also detached in onDestroy.
        EventHandler<int> h(this, method);
        if (on) addListener(*this, name, h); else removeListener(*this, name, h);
    };
    each(LevelCompleteEvent::EventName, &SaveLoadManager::onLevelComplete);
    each(LevelFailedEvent::EventName, &SaveLoadManager::onLevelFailed);
    each(GoldGainedEvent::EventName, &SaveLoadManager::onGoldGained);
    each(MasterVolumeChanged::EventName, &SaveLoadManager::onMasterVolume);
    each(EffectsVolumeChanged::EventName, &SaveLoadManager::onEffectsVolume);
    each(MusicVolumeChanged::EventName, &SaveLoadManager::onMusicVolume);
}

// Hands out a live reference, creating an empty list if there is none. Changes made through it
// stay in memory until the next save, whereas addCollection saves at once.
TextList& SaveLoadManager::getCollection() {
    if (!_saveData.collection) _saveData.collection = TextList{};
    return *_saveData.collection;
}

void SaveLoadManager::addCollection(const std::string& itemName) {
    getCollection().add(itemName);
    saveToFile();
}

void SaveLoadManager::setSelectedSkin(const std::string& skinName) {
    _saveData.selectedSkin = skinName;
    saveToFile();
}

void SaveLoadManager::forceSetLevel(int level) {
    _saveData.currentLevel = level;
    saveToFile();
}

void SaveLoadManager::resetSave() {
    // Goes back to the record's own defaults, so the language becomes "EN" and not the device
    // language a new file starts with.
    _saveData = SaveGameData{};
    saveToFile();
}

SaveGameData SaveLoadManager::readFile(const std::string& file) {
    try {
        // Format errors gain the file path below; a storage failure passes through unchanged.
        return SaveGameData::fromNrbf(Storage::readAllBytes(file));
    } catch (const SaveFormatError& e) {
        throw SaveFormatError("damaged save file '" + file + "': " + e.what());
    }
}

void SaveLoadManager::writeFile(const std::string& file, const SaveGameData& data) {
    Storage::durableWrite(file, data.toNrbf());
}

void SaveLoadManager::saveToFile() {
    Log::info("     -----     Saving     -----     ");
    writeFile(path(), _saveData);
}

void SaveLoadManager::loadFile() {
    const std::string file = path();
    if (Storage::exists(file)) {
        // Reads into a local record and moves it over once it is complete, so a failed read leaves
        // _saveData untouched.
        SaveGameData loaded = readFile(file);
        if (!loaded.collection) loaded.collection = TextList{};
        // Levels count from 1, so a stored 0 or negative number is raised to 1.
        if (loaded.currentLevel <= 0) loaded.currentLevel = 1;
        _saveData = std::move(loaded);
    } else {
        Log::warning("     -----     Generating new save file     -----     ");
        _saveData = SaveGameData{};
        _saveData.selectedLanguage = rt::systemLanguageName(rt::Device::locale());
        saveToFile();
    }
    Log::warning("     -----     Load complete     -----     ");
    Log::warning(_saveData.toString());
    dispatchEvent(*this, LoadCompleteEvent{}, false);
}

void SaveLoadManager::onLevelComplete(rt::Object*, const Event<int>& e) {
    // The event carries the finished level, so completing 7 stores 8.
    _saveData.currentLevel = e.data() + 1;
    ++_saveData.totalGameCount;
    saveToFile();
}

void SaveLoadManager::onLevelFailed(rt::Object*, const Event<int>&) {
    ++_saveData.totalGameCount;
    saveToFile();
}

// Does not save: the gold reaches the file with the next save, such as the one at the end of a
// level.
void SaveLoadManager::onGoldGained(rt::Object*, const Event<int>& e) { _saveData.goldCount += static_cast<float>(e.data()); }

void SaveLoadManager::onMasterVolume(rt::Object*, const Event<int>& e) {
    _saveData.masterVolume = e.data();
    saveToFile();
}

void SaveLoadManager::onEffectsVolume(rt::Object*, const Event<int>& e) {
    _saveData.effectsVolume = e.data();
    saveToFile();
}

void SaveLoadManager::onMusicVolume(rt::Object*, const Event<int>& e) {
    _saveData.musicVolume = e.data();
    saveToFile();
}

} // namespace TolvarLib
