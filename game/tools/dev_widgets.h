// Small input widgets for the developer screens, on the game's interface
// toolkit: a number field typed on the keyboard and a drop-down that steps
// through its options. Like DevSlider they call their bound methods with the
// value (a call's argument is replaced by it).
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_actions.h"
#include <string>
#include <vector>

// A tap on its rectangle starts editing; digits, '-' and backspace edit the
// label; return (or a tap elsewhere) ends, calling the bound methods with the text.
class DevInputField : public rt::Behaviour {
public:
    const std::string& text() const;
    // Shows the text without calling anyone (a value set from code).
    void setTextWithoutNotify(const std::string& text);
    bool editing() const { return editing_; }

    void update() override;

private:
    void endEdit();

    rt::Ref<rt::Text> _label;
    std::vector<rt::UiCall> _onEndEdit;
    bool editing_ = false;

    FIELDS(_label, _onEndEdit)
};

// A tap shows the next option (wrapping) and calls the bound methods with its index.
class DevDropdown : public rt::Behaviour {
public:
    int value() const { return _value; }
    void setValue(int index);
    const std::vector<std::string>& options() const { return _options; }
    // The text of the selected option, empty when there are none.
    std::string selectedText() const;

    void start() override;
    void update() override;

private:
    void show();

    std::vector<std::string> _options;
    int _value = 0;
    rt::Ref<rt::Text> _label;
    std::vector<rt::UiCall> _onValueChanged;

    FIELDS(_options, _value, _label, _onValueChanged)
};

// The calls with `argument` in place of their own (methods without one are called
// plainly); errors are logged under `owner`.
void invokeWithArgument(const std::vector<rt::UiCall>& calls, const rt::Json& argument, const char* owner);
