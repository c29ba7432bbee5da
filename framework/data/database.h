// The save database: makes the persisted records durable. At creation it
// checks the stored data version, migrates older files, then loads every
// stored record in place into the shared record objects (on first
// installation it resets and writes them all). Record i lives in
//   dataPath() + "/savedata/" + "<class name>_<i>.sdata"
// as its compact JSON text wrapped in one MS-NRBF string (NrbfString).
//
// Saves replace each file atomically (durable write), so a crash mid-save
// leaves the old file or the new one, and then write the same generation to
// "<file>.backup". A stored file that is missing or cannot be read (damaged, or
// holding values no game writes, see checkStored) is logged; a damaged one is kept beside
// itself under a name of its own ("<file>.damaged", ".damaged.2", ...); its
// record loads the backup instead (which is put back in the file's place), or
// keeps its asset values when there is none. Storage failures (a folder that
// cannot take files) reach the terminal once and the log every time; the game
// plays on without saving.
#pragma once
#include "framework/data/base_scriptable_object.h"
#include "framework/data/db_migration_manager.h"
#include "framework/core/singleton.h"
#include "platform/runtime/runtime.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

// Saves of this run whose newest generation is not on disk, by file: the run must
// not end as if its progress were kept. A later good save of the file clears it.
struct SaveRunState final : rt::FrameSystem {
    std::map<std::string, std::string> failed;  // path -> the failure's text
    static SaveRunState& get() { return rt::Runtime::current().system<SaveRunState>(); }
    // "" when every save of the run reached the disk, else one line naming the file.
    static std::string failure();
};

class Database : public SingletonDontDestroy<Database> {
public:
    void saveGame();
    // Resets every record in order, then saves.
    void reset();

    // Start-up steps (run by onAwake; reachable for tools and tests).
    void loadGame();
    void migrateDB();
    bool versionCheck();
    long long getPreviousVersionNumber();

    // Designer data. Element 0 must be the DataSO: its version is the build's data version.
    std::vector<std::shared_ptr<BaseScriptableObject>>& saveData() { return _saveData; }
    void setMigrationManager(DBMigrationManager* manager) { _migrationManager = manager; }
    DBMigrationManager* migrationManager() const { return _migrationManager.get(); }

    // dataPath() + "/savedata/"
    static std::string saveFolder();
    // "<class name>_<index>.sdata"
    static std::string fileName(const BaseScriptableObject& record, std::size_t index);
    // Where a save file's last good generation is kept.
    static std::string backupPath(const std::string& path);

protected:
    // The whole start-up: version check, migration when older, load.
    void onAwake() override;

private:
    // One stored file into its record; false (record unchanged) when it cannot be read.
    bool loadFile(const std::string& path, BaseScriptableObject& record);
    // `why` the newest file was not loaded, for the log: "is missing", "could not be loaded".
    bool loadBackup(const std::string& path, BaseScriptableObject& record, const std::string& why);
    void reportStorageError(const std::string& line);
    // After a migration step: a progress version it wrote is this build's to accept.
    static void acceptMigratedVersion(BaseScriptableObject& record, const std::string& text);

    bool storageErrorShown_ = false;
    std::vector<std::shared_ptr<BaseScriptableObject>> _saveData;
    bool _resetGameAtLaunch = false;
    bool _disableDBLoad = false;
    rt::Ref<DBMigrationManager> _migrationManager;

    FIELDS(_saveData, _resetGameAtLaunch, _disableDBLoad, _migrationManager)
};

} // namespace TolvarLib
