/*
 * Carries the persisted records through start-up and saving: the stored version is probed into a
 * throwaway record, files older than the build's are rewritten by the migration steps, and then
 * the files are read into their shared records. Text goes out through toJsonText and
 * NrbfString::wrap, and comes back through unwrap and readStoredText. Saving and migration both
 * end in store, so the file and its backup move together. Exceptions are caught record by record,
 * so one bad file does not stop the others, and failed saves stay listed in SaveRunState.
 */
#include "framework/data/database.h"

#include "framework/data/data_so.h"
#include "framework/data/nrbf_string.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/storage/storage.h"
#include <limits>
#include <nlohmann/json.hpp>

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

// The read happens before the call, so a storage failure leaves with its own error and is not
// relabelled as wrapper damage.
std::string readWrapped(const std::string& path) { return readWrapped(path, Storage::readAllBytes(path)); }

// Whether the file is there and holds exactly these bytes.
bool holds(const std::string& path, const rt::Bytes& bytes) {
    try {
        return Storage::isFile(path) && Storage::readAllBytes(path) == bytes;
    } catch (const std::exception&) {
        // An unreadable file counts as different, so store goes on to write it and the write
        // raises any real error.
        return false;
    }
}

// Writes the newest generation, then its backup; the backup is refreshed only
// once the newest is safely in place, so it always holds a good generation.
// A record both of whose files already hold these bytes (most records at most
// saves) is left alone: writing it again would only cost four flushes to disk.
void store(const std::string& path, const std::string& text) {
    // The comparison is made on the wrapped bytes, the exact form on disk, so no stored file has
    // to be decoded to see that nothing changed.
    rt::Bytes bytes = NrbfString::wrap(text);
    if (holds(path, bytes) && holds(Database::backupPath(path), bytes)) return;
    Storage::durableWrite(path, bytes);
    Storage::durableWrite(Database::backupPath(path), bytes);
}

} // namespace

// Checks for a runtime first because get() goes through Runtime::current(). The map is ordered by
// path, so the line quotes the failure of the lowest path and counts the rest: three failed files
// give "(and 2 more save files)".
std::string SaveRunState::failure() {
    if (!rt::Runtime::exists()) return {};
    const auto& failed = get().failed;
    if (failed.empty()) return {};
    std::string line = "could not save the progress: " + failed.begin()->second;
    if (failed.size() > 1) line += " (and " + std::to_string(failed.size() - 1) + " more save files)";
    return line;
}

std::string Database::saveFolder() { return Storage::dataPath() + "/savedata/"; }

std::string Database::backupPath(const std::string& path) { return path + ".backup"; }

void Database::reportStorageError(const std::string& line) {
    // A folder that cannot take saves fails the same way at every save: the
    // terminal hears it once, the log file every time.
    if (storageErrorShown_) {
        Log::writeQuiet(rt::LogLevel::Error, line);
        return;
    }
    // One flag serves loading and saving alike. After the first report, a storage error of another
    // kind is also written only through writeQuiet.
    storageErrorShown_ = true;
    Log::error(line);
}

// The index is part of the name, so a record's position in _saveData ties it to its file: class
// name DataSO at index 0 gives DataSO_0.sdata. Reordering the list would make records look for
// other files.
std::string Database::fileName(const BaseScriptableObject& record, std::size_t index) {
    return record.className() + "_" + std::to_string(index) + ".sdata";
}

// Migration has to come before loadGame, which reads whatever text is then on disk, and which
// needs the version acceptMigratedVersion may have raised in the record.
void Database::onAwake() {
    if (versionCheck()) migrateDB();
    Log::info("[Database::Awake] Database is working on Device Mode.");
    loadGame();
}

// Reads into a local DataSO, so the shared record keeps the build's version for versionCheck to
// compare with. The local version starts at 0, and that is the answer when neither file exists.
long long Database::getPreviousVersionNumber() {
    DataSO fresh;
    const std::string path = saveFolder() + fileName(fresh, 0);
    if (Storage::exists(path)) {
        try {
            rt::Bytes bytes = Storage::readAllBytes(path);
            if (bytes.empty()) {
                Log::info("[Database::getPreviousVersionNumber] file.Length = 0 ");
            } else {
                readStoredText(readWrapped(path, bytes), fresh, "'" + path + "'");
            }
            return fresh.version;
        } catch (const std::exception& e) {
            Log::info(std::string("[Database::getPreviousVersionNumber] Error: ") + e.what());
        }
    }
    // A missing or damaged newest file: loading will fall back on the backup, so its version is the stored one.
    const std::string backup = backupPath(path);
    if (!Storage::isFile(backup)) return fresh.version;
    try {
        readStoredText(readWrapped(backup), fresh, "'" + backup + "'");
    } catch (const std::exception& e) {
        Log::info(std::string("[Database::getPreviousVersionNumber] Error: ") + e.what());
    }
    return fresh.version;
}

bool Database::versionCheck() {
    long long previous = getPreviousVersionNumber();
    // Zero means no stored version was found, so there is nothing to migrate.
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
    // A stored 119000 against a build at 120000 asks for migration; an equal or higher stored
    // version does not.
    if (previous < current) {
        Log::info("[Database::versionCheck] UPDATE NEEDED! From Version 'v" + std::to_string(previous) +
                  "' To Version: 'v" + std::to_string(current) + "' ");
        return true;
    }
    // Integer division drops the last three digits: 120000 is logged as 120.
    Log::info("[Database::versionCheck] Version: '" + std::to_string(current) + "' Version(Major 3 Digits): '" +
              std::to_string(current / 1000) + "'");
    return false;
}

void Database::acceptMigratedVersion(BaseScriptableObject& record, const std::string& text) {
    // The build's own steps wrote this version: loading must not take it for damage.
    auto* data = dynamic_cast<DataSO*>(&record);
    if (!data) return;
    // With exceptions turned off, unparsable text yields a discarded value, which fails the
    // is_object test and leaves the record alone.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer()) return;
    const long long version = j["version"].get<long long>();
    // The version only ever rises: with 120000 held, a text saying 121000 raises it and one saying
    // 119000 changes nothing. The upper bound keeps the narrowing cast exact.
    if (version > data->version && version <= std::numeric_limits<std::int32_t>::max())
        data->version = static_cast<std::int32_t>(version);
}

void Database::migrateDB() {
    Log::info("[Database::migrateDB] Migration started.");
    DBMigrationManager* manager = _migrationManager.get();
    if (!manager) {
        Log::error("[Database::migrateDB] Error: no migration manager is set");
        return;
    }
    // The version is taken before the loop, because the first store may replace the very file it
    // is read from.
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
            store(path, text);
            // Reached only when store returned normally, so a failed write leaves the record's
            // version as it was.
            acceptMigratedVersion(*_saveData[i], text);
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
        if (!Storage::exists(path)) {
            // A newest file gone (deleted, or lost with a half-kept folder) leaves its backup the progress.
            if (loadBackup(path, *_saveData[i], "is missing")) ++loaded;
            continue;
        }
        Log::info("[Database::loadGame] persistent data path: " + path);
        // The backup is tried only after loadFile fails, so a record counts at most once.
        if (loadFile(path, *_saveData[i]) || loadBackup(path, *_saveData[i], "could not be loaded")) ++loaded;
    }
    // A single loaded record is enough to prevent the reset; records without a usable file then
    // keep the values they have.
    if (loaded == 0) {
        Log::info("[Database::loadGame] loadedFileNum = 0 reset() will be called");
        reset();
    }
    Log::info("[Database::loadGame] Total files are loaded: " + std::to_string(loaded));
}

bool Database::loadFile(const std::string& path, BaseScriptableObject& record) {
    // Declared outside both try blocks so that the bytes that failed to parse are the ones handed
    // to keepDamagedCopy.
    rt::Bytes bytes;
    try {
        bytes = Storage::readAllBytes(path);
    } catch (const std::exception& e) {
        // Unreadable is not damaged (a folder in the file's place): nothing to keep.
        reportStorageError(std::string("[Database::loadGame] Error: ") + e.what());
        return false;
    }
    try {
        std::string text = readWrapped(path, bytes);
        Log::info("[Database::loadGame] DATA: " + text);
        readStoredText(text, record, "'" + path + "'");
        return true;
    } catch (const std::exception& e) {
        Log::error(std::string("[Database::loadGame] Error: ") + e.what());
    }
    // Kept before a reset or save can replace the only copy of the player's data.
    try {
        Storage::keepDamagedCopy(path, bytes);
    } catch (const std::exception& copyError) {
        Log::error(std::string("[Database::loadGame] Error: ") + copyError.what());
    }
    return false;
}

bool Database::loadBackup(const std::string& path, BaseScriptableObject& record, const std::string& why) {
    const std::string backup = backupPath(path);
    if (!Storage::isFile(backup)) return false;
    rt::Bytes bytes;
    try {
        bytes = Storage::readAllBytes(backup);
        std::string text = readWrapped(backup, bytes);
        Log::info("[Database::loadGame] DATA: " + text);
        readStoredText(text, record, "'" + backup + "'");
    } catch (const std::exception& e) {
        Log::error(std::string("[Database::loadGame] Error: ") + e.what());
        return false;
    }
    Log::warning("[Database::loadGame] '" + path + "' " + why + "; loaded its backup '" + backup + "' instead");
    // The good generation goes back in place, so the damage is met only once.
    try {
        // Writes back the wrapped bytes just read, not a new encoding. A failure here is only
        // reported, since the record is already loaded.
        Storage::durableWrite(path, bytes);
    } catch (const std::exception& e) {
        reportStorageError(std::string("[Database::loadGame] Error: ") + e.what());
    }
    return true;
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
            store(path, text);
            // Also reached when store found both files up to date, which equally proves the
            // progress is on disk.
            SaveRunState::get().failed.erase(path);
        } catch (const std::exception& e) {
            std::string what = e.what();
            // The path is put in front only when the message lacks it, so failure() can name the
            // file without repeating it.
            SaveRunState::get().failed[path] = what.find(path) == std::string::npos ? "'" + path + "': " + what : what;
            reportStorageError(std::string("[Database::saveGame] Error: ") + e.what());
        }
    }
    Log::info("[Database::saveGame] Total " + std::to_string(_saveData.size()) + " files are saved.");
}

// Saving goes through store, so a record whose reset values already match its files causes no
// write.
void Database::reset() {
    for (auto& record : _saveData) record->reset();
    saveGame();
}

} // namespace TolvarLib
