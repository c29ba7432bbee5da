#include "framework/data/database.h"

#include "framework/data/data_so.h"
#include "framework/data/nrbf_string.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/storage/storage.h"

using rt::Log;
using rt::Storage;

namespace TolvarLib {

RT_REGISTER_COMPONENT(Database)

namespace {

// The wrapped text of a save file; wrapper damage names the file.
std::string readWrapped(const std::string& path, const rt::Bytes& bytes) {
    try {
        return NrbfString::unwrap(bytes);
    } catch (const SaveFormatError& e) {
        throw SaveFormatError("damaged save file '" + path + "': " + e.what());
    }
}

std::string readWrapped(const std::string& path) { return readWrapped(path, Storage::readAllBytes(path)); }

void writeWrapped(const std::string& path, const std::string& text) { Storage::durableWrite(path, NrbfString::wrap(text)); }

} // namespace

std::string Database::saveFolder() { return Storage::dataPath() + "/savedata/"; }

std::string Database::fileName(const BaseScriptableObject& record, std::size_t index) {
    return record.className() + "_" + std::to_string(index) + ".sdata";
}

void Database::onAwake() {
    if (versionCheck()) migrateDB();
    Log::info("[Database::Awake] Database is working on Device Mode.");
    loadGame();
}

long long Database::getPreviousVersionNumber() {
    DataSO fresh;
    const std::string path = saveFolder() + fileName(fresh, 0);
    if (!Storage::exists(path)) return fresh.version;
    try {
        rt::Bytes bytes = Storage::readAllBytes(path);
        if (bytes.empty()) {
            Log::info("[Database::getPreviousVersionNumber] file.Length = 0 ");
        } else {
            readJsonText(readWrapped(path, bytes), fresh, "'" + path + "'");
        }
    } catch (const std::exception& e) {
        Log::info(std::string("[Database::getPreviousVersionNumber] Error: ") + e.what());
    }
    return fresh.version;
}

bool Database::versionCheck() {
    long long previous = getPreviousVersionNumber();
    if (previous <= 0) {
        Log::info("[Database::versionCheck] First Installation.");
        return false;
    }
    auto* data = _saveData.empty() ? nullptr : dynamic_cast<DataSO*>(_saveData[0].get());
    if (!data) {
        Log::error("[Database::versionCheck] Error: the first saved record must be a DataSO");
        return false;
    }
    long long current = data->version;
    if (previous < current) {
        Log::info("[Database::versionCheck] UPDATE NEEDED! From Version 'v" + std::to_string(previous) +
                  "' To Version: 'v" + std::to_string(current) + "' ");
        return true;
    }
    Log::info("[Database::versionCheck] Version: '" + std::to_string(current) + "' Version(Major 3 Digits): '" +
              std::to_string(current / 1000) + "'");
    return false;
}

void Database::migrateDB() {
    Log::info("[Database::migrateDB] Migration started.");
    DBMigrationManager* manager = _migrationManager.get();
    if (!manager) {
        Log::error("[Database::migrateDB] Error: no migration manager is set");
        return;
    }
    manager->initialize(getPreviousVersionNumber());
    for (std::size_t i = 0; i < _saveData.size(); ++i) {
        const std::string folder = saveFolder();
        const std::string path = folder + fileName(*_saveData[i], i);
        Log::info("[Database::migrateDB] persistent data path: " + path);
        try {
            if (!Storage::isDirectory(folder)) {
                Log::info("[Database::migrateDB] There is no such a directory at " + folder);
                continue;
            }
            std::string text = manager->migrate(readWrapped(path), _saveData[i]->className());
            writeWrapped(path, text);
        } catch (const std::exception& e) {
            Log::error(std::string("[Database::migrateDB] Error: ") + e.what());
        }
    }
    manager->release();
    Log::info("[Database::migrateDB] Total " + std::to_string(_saveData.size()) + " files are updated!");
}

void Database::loadGame() {
    Log::info("[Database::loadGame] SaveData.Length: " + std::to_string(_saveData.size()));
    int loaded = 0;
    for (std::size_t i = 0; i < _saveData.size(); ++i) {
        const std::string path = saveFolder() + fileName(*_saveData[i], i);
        if (!Storage::exists(path)) continue;
        Log::info("[Database::loadGame] persistent data path: " + path);
        rt::Bytes bytes;
        try {
            bytes = Storage::readAllBytes(path);
            std::string text = readWrapped(path, bytes);
            Log::info("[Database::loadGame] DATA: " + text);
            readJsonText(text, *_saveData[i], "'" + path + "'");
            ++loaded;
        } catch (const std::exception& e) {
            Log::error(std::string("[Database::loadGame] Error: ") + e.what());
            // Kept before a reset or save can replace the only copy of the player's data.
            try {
                Storage::durableWrite(path + ".damaged", bytes);
            } catch (const std::exception& copyError) {
                Log::error(std::string("[Database::loadGame] Error: ") + copyError.what());
            }
        }
    }
    if (loaded == 0) {
        Log::info("[Database::loadGame] loadedFileNum = 0 reset() will be called");
        reset();
    }
    Log::info("[Database::loadGame] Total files are loaded: " + std::to_string(loaded));
}

void Database::saveGame() {
    Log::info("[Database::saveGame] SaveData.Length: " + std::to_string(_saveData.size()));
    for (std::size_t i = 0; i < _saveData.size(); ++i) {
        const std::string folder = saveFolder();
        const std::string path = folder + fileName(*_saveData[i], i);
        Log::info("[Database::saveGame] persistent data path: " + path);
        try {
            if (!Storage::isDirectory(folder)) {
                Log::info("[Database::saveGame] path '" + folder + "' does not exist. Try to create...");
                Storage::createDirectories(folder);
            }
            std::string text = toJsonText(*_saveData[i]);
            Log::info("[Database::saveGame] DATA: " + text);
            writeWrapped(path, text);
        } catch (const std::exception& e) {
            Log::error(std::string("[Database::saveGame] Error: ") + e.what());
        }
    }
    Log::info("[Database::saveGame] Total " + std::to_string(_saveData.size()) + " files are saved.");
}

void Database::reset() {
    for (auto& record : _saveData) record->reset();
    saveGame();
}

} // namespace TolvarLib
