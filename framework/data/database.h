// The save database: makes the persisted records durable. At creation it
// checks the stored data version, migrates older files, then loads every
// stored record in place into the shared record objects (on first
// installation it resets and writes them all). Record i lives in
//   dataPath() + "/savedata/" + "<class name>_<i>.sdata"
// as its compact JSON text wrapped in one MS-NRBF string (NrbfString).
//
// Saves replace each file atomically (durable write), so a crash mid-save
// leaves the old file or the new one. A stored file that cannot be read is
// logged, copied beside itself as "<file>.damaged", and its record keeps its
// asset values.
#pragma once
#include "framework/data/base_scriptable_object.h"
#include "framework/data/db_migration_manager.h"
#include "framework/core/singleton.h"
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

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

protected:
    // The whole start-up: version check, migration when older, load.
    void onAwake() override;

private:
    std::vector<std::shared_ptr<BaseScriptableObject>> _saveData;
    bool _resetGameAtLaunch = false;
    bool _disableDBLoad = false;
    rt::Ref<DBMigrationManager> _migrationManager;

    FIELDS(_saveData, _resetGameAtLaunch, _disableDBLoad, _migrationManager)
};

} // namespace TolvarLib
