/*
 * Shows a key's translation in the text widget of the same object. awake finds the widget and
 * settles the key, and relocalize repeats the lookup with both. After a change of table,
 * relocalizeAll must run for labels and mirrored rows to follow.
 */
#include "framework/localization/text_localization.h"
#include "framework/localization/localization.h"
#include "framework/localization/right_to_left_mirror.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::TextLocalization, "TextLocalization")

void TextLocalization::awake() {
    _text = gameObject().getComponent<rt::Text>();
    rt::Text* text = _text.get();
    if (!text) return;
    // The key is taken before setText replaces it, so later lookups do not search for a
    // translation.
    if (_localizationKey.empty()) _localizationKey = text->text();
    std::string result = Localization::localized(_localizationKey);
    rt::Log::info("[TextLocalization::Start] Text: '" + text->text() + "' Key: '" + _localizationKey +
                  "' Localized: '" + result + "'");
    text->setText(result);
}

void TextLocalization::updateLocalizationKey(const std::string& key) {
    if (!_text) _text = gameObject().getComponent<rt::Text>();
    if (rt::Text* text = _text.get()) text->setText(Localization::localized(key));
}

void TextLocalization::relocalize() {
    // This returns to the stored key, replacing a text set through updateLocalizationKey.
    if (rt::Text* text = _text.get()) text->setText(Localization::localized(_localizationKey));
}

void TextLocalization::relocalizeAll() {
    for (TextLocalization* t : rt::Runtime::current().findObjectsOfType<TextLocalization>(true)) t->relocalize();
    RightToLeftMirror::applyAll();
}

} // namespace TolvarLib
