// Drives the migration steps of one database upgrade: initialize() copies the
// step template (step class names, in component order) into a working scene
// object and keeps the steps newer than the stored major version, in
// ascending order; migrate() runs them over one file's text; release()
// destroys the working copy.
#pragma once
#include "framework/core/singleton.h"
#include "framework/data/base_migration.h"
#include "platform/scene/game_object.h"
#include <string>
#include <vector>

namespace TolvarLib {

class DBMigrationManager : public BaseSingleton<DBMigrationManager> {
public:
    static constexpr const char* TEST_JSON_VERSION_NUMBER = "V120";
    static constexpr const char* MIGRATION_CLASSES_PATH = "/Temp/Versions/";

    void initialize(long long currentDBVersion);
    std::string migrate(std::string json, const std::string& fileName);
    void release();

    // The first three characters of the version's decimal text as an integer;
    // below 100000, those of its six-digit form (version / 1000).
    static long long bringThreeDigitsVersion(long long version);

    // Designer data: the step classes of the template, in component order.
    std::vector<std::string>& stepTemplate() { return _stepTemplate; }
    const std::vector<BaseMigration*>& versionMigrationList() const { return _versionMigrationList; }
    rt::GameObject* workingCopy() const { return _workingCopy.get(); }

    bool test() const { return true; }
    static std::string readAllText(const std::string& path);

private:
    void collectSteps(long long major);

    std::vector<std::string> _stepTemplate;
    std::vector<BaseMigration*> _versionMigrationList;
    rt::Ref<rt::GameObject> _workingCopy;

    FIELDS(_stepTemplate)
};

} // namespace TolvarLib
