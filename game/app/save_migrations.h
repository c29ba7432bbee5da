// The game's save migrations, listed in the menu scene's migration manager.
// V100 brings saves of an older data version to version 100000 (the build's):
// their layout has not changed, only the version is stamped, so an upgraded
// save is migrated once and then stored at the current version.
#pragma once
#include "framework/data/base_migration.h"

class V100 : public TolvarLib::BaseMigration {
public:
    std::string migration(const std::string& json, const std::string& fileName) override;
};
