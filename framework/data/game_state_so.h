// A persisted record with no fields yet; stored as the empty JSON object.
#pragma once
#include "framework/data/base_scriptable_object.h"

class GameStateSO : public TolvarLib::BaseScriptableObject {
public:
    // Unloading the record resets it.
    ~GameStateSO() override { GameStateSO::reset(); }
    void reset() override {}
};
