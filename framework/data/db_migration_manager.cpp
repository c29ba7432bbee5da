/*
 * Selects and runs the steps that bring stored text up to date. The steps live as components on a
 * temporary scene object, and the run list only points at them, so the list is valid from
 * initialize() until release() and migrate() belongs between the two.
 */
#include "framework/data/db_migration_manager.h"

#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include <algorithm>

namespace TolvarLib {

RT_REGISTER_COMPONENT(DBMigrationManager)

long long DBMigrationManager::bringThreeDigitsVersion(long long version) {
    // Versions are six digits; a shorter one is older than all of them, and its
    // leading three digits are those of its six-digit form (99000 is 099000,
    // major 99), or it would never meet a step again.
    if (version >= 0 && version < 100000) return version / 1000;
    // 120005 gives "120" and so 120.
    std::string text = std::to_string(version);
    return std::stoll(text.substr(0, 3));
}

void DBMigrationManager::initialize(long long currentDBVersion) {
    long long major = bringThreeDigitsVersion(currentDBVersion);
    // Emptied first, because collectSteps destroys the old working copy that these pointers lead
    // into.
    _versionMigrationList = {};
    collectSteps(major);
    // Steps with equal version numbers keep their component order.
    std::stable_sort(_versionMigrationList.begin(), _versionMigrationList.end(),
                     [](const BaseMigration* a, const BaseMigration* b) { return *a < *b; });
}

void DBMigrationManager::collectSteps(long long major) {
    if (_workingCopy) rt::destroyImmediate(*_workingCopy);
    auto& copy = rt::GameObject::create("MigrationSteps");
    _workingCopy = &copy;
    for (const std::string& name : _stepTemplate) {
        if (!MigrationRegistry::instance().contains(name)) {
            rt::Log::error("[DBMigrationManager::initialize] Error: no migration step named '" + name + "' is registered");
            continue;
        }
        copy.addComponent(MigrationRegistry::instance().create(name));
    }
    for (BaseMigration* step : copy.getComponents<BaseMigration>()) {
        std::string error;
        auto number = step->versionNumber(&error);
        if (!number) {
            rt::Log::info(error);
            continue;
        }
        // Strictly newer only: stored version 120005 has major 120, so V120 is skipped and V121 is
        // kept.
        if (major < *number) _versionMigrationList.push_back(step);
    }
}

// Each step receives the previous step's output, so order matters. With no steps selected the text
// comes back unchanged, and an exception from a step reaches the caller.
std::string DBMigrationManager::migrate(std::string json, const std::string& fileName) {
    rt::Log::info("[DBMigrationManager::migrate] Original Data: '" + json + "'");
    for (BaseMigration* step : _versionMigrationList) {
        json = step->migration(json, fileName);
        rt::Log::info("[DBMigrationManager::migrate] Migrated to Version: '" + step->className() + "' Filename: '" +
                      fileName + "' Json: " + json);
    }
    return json;
}

void DBMigrationManager::release() {
    rt::Log::info("[DBMigrationManager::release] Released.");
    // The pointers go before the object that owns their targets.
    _versionMigrationList.clear();
    if (_workingCopy) rt::destroy(*_workingCopy);
    _workingCopy.reset();
}

std::string DBMigrationManager::readAllText(const std::string& path) { return rt::Storage::readAllText(path); }

} // namespace TolvarLib
