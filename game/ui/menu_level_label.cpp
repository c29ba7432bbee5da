#include "game/ui/menu_level_label.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT(MenuLevelLabel)

void MenuLevelLabel::update() {
    rt::Text* label = _label.get();
    if (!label || !_dataSO) return;
    // The saved number is the level to play; a fresh save (0) plays level 1.
    const int level = _dataSO->level < 1 ? 1 : _dataSO->level;
    std::string text = TolvarLib::Localization::localized("LEVEL") + " " + std::to_string(level);
    // Localization starts with the scene, so the first frames may still read English.
    if (label->text() != text) label->setText(text);
}
