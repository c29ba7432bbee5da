// The menu's "LEVEL 10": the level the player is about to play, in the
// player's language, kept up to date while the menu is shown.
#pragma once
#include "framework/data/data_so.h"
#include "platform/scene/component.h"
#include "platform/ui/text.h"
#include <memory>
#include <string>

class MenuLevelLabel : public rt::Behaviour {
public:
    void update() override;

    // Designer data; set in code by tests and tools.
    std::shared_ptr<DataSO> _dataSO;
    rt::Ref<rt::Text> _label;

    FIELDS(_dataSO, _label)
};
