/*
 * Both widgets poll the mouse in update, test the tap against their own rectangle and pass their
 * result to invokeWithArgument. The number field keeps its text in the label itself and reports it
 * when editing ends, while the drop-down keeps an index and reports every setValue.
 */
#include "game/tools/dev_widgets.h"

#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>

RT_REGISTER_COMPONENT(DevInputField)
RT_REGISTER_COMPONENT(DevDropdown)

namespace {

bool tappedOn(rt::Component& c) {
    auto* rect = c.gameObject().getComponent<rt::RectTransform>();
    const rt::Vector3 p = rt::Input::mousePosition();
    return rect && rect->containsScreenPoint({p.x, p.y});
}

} // namespace

void invokeWithArgument(const std::vector<rt::UiCall>& calls, const rt::Json& argument, const char* owner) {
    // Each call is copied, so replacing its argument leaves the bound list as it was.
    for (rt::UiCall call : calls) {
        // A method without an argument is called as it is (a drop-down telling "read me again").
        const rt::UiMethods::Found found =
            call.target ? rt::UiMethods::find(*call.target, call.method) : rt::UiMethods::Found{};
        // A call whose target or method is not found also takes the argument and still goes
        // through invoke, and an error it returns is logged without stopping the calls after it.
        if (!found.entry || found.entry->argument != rt::UiMethods::Argument::None) call.argument = argument;
        const std::string error = call.invoke();
        if (!error.empty()) rt::Log::error(std::string("[") + owner + "] Error: " + error);
    }
}

const std::string& DevInputField::text() const {
    static const std::string empty;
    return _label ? _label->text() : empty;
}

void DevInputField::setTextWithoutNotify(const std::string& text) {
    if (_label) _label->setText(text);
}

void DevInputField::update() {
    if (rt::Input::getMouseButtonDown(0)) {
        const bool inside = tappedOn(*this);
        // A tap elsewhere ends editing before the keys are read, so digits pressed in that frame
        // are not added.
        if (editing_ && !inside) endEdit();
        else if (inside) editing_ = true;
    }
    if (!editing_ || !_label) return;
    std::string t = _label->text();
    for (int d = 0; d <= 9; ++d)
        if (rt::Input::getKeyDown(static_cast<rt::KeyCode>(static_cast<int>(rt::KeyCode::Alpha0) + d)))
            t += char('0' + d);
    if (rt::Input::getKeyDown(rt::KeyCode::Backspace) && !t.empty()) t.pop_back();
    _label->setText(t);
    // Return is checked after the label is written, so digits pressed in the same frame are part
    // of the reported text.
    if (rt::Input::getKeyDown(rt::KeyCode::Return)) endEdit();
}

void DevInputField::endEdit() {
    // Cleared before the calls, so a bound method that asks editing() already gets false.
    editing_ = false;
    invokeWithArgument(_onEndEdit, text(), "DevInputField::endEdit");
}

void DevDropdown::start() { show(); }

void DevDropdown::update() {
    if (rt::Input::getMouseButtonDown(0) && tappedOn(*this) && !_options.empty())
        setValue((_value + 1) % static_cast<int>(_options.size()));
}

void DevDropdown::setValue(int index) {
    // An index outside the list moves to the nearest end: with three options, 7 becomes 2. The
    // bound methods are called even when the index stays the same.
    _value = _options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(_options.size()) - 1);
    show();
    invokeWithArgument(_onValueChanged, _value, "DevDropdown::setValue");
}

std::string DevDropdown::selectedText() const {
    // The stored index is a field and start shows it unclamped, so it is checked here; 5 with
    // three options gives an empty text.
    return _value >= 0 && _value < static_cast<int>(_options.size()) ? _options[size_t(_value)] : std::string();
}

void DevDropdown::show() {
    if (_label) _label->setText(selectedText());
}
