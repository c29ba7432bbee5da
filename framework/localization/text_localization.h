// Localizes the text widget on its object when it comes to life: the
// designer's key, or the widget's own text when the key is empty, looked up in
// Localization. It runs as the object first becomes active rather than at its
// first frame, so a screen that fills a label right after showing it (a level
// number after a localized prefix) is not overwritten a frame later.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/text.h"
#include <string>

namespace TolvarLib {

class TextLocalization : public rt::Behaviour {
public:
    const std::string& localizationKey() const { return _localizationKey; }
    void setLocalizationKey(std::string key) { _localizationKey = std::move(key); }
    // Shows the translation of key; the stored key stays.
    void updateLocalizationKey(const std::string& key);
    // Shows its key's translation again after the language changed; a label
    // that has not come to life yet does that when it does.
    void relocalize();
    // relocalize() on every label of the loaded scenes, shown or not, and the
    // rows that mirror for right-to-left languages follow.
    static void relocalizeAll();

    void awake() override;

private:
    std::string _localizationKey;
    rt::Ref<rt::Text> _text;

    FIELDS(_localizationKey)
};

} // namespace TolvarLib
