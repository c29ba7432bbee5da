/*
 * Holds the values of a test panel and the handlers its widgets call. Typed text is parsed into an
 * integer and logged, while the increment handlers change the same integer and write it back to
 * its field.
 */
#include "game/tools/test_scene_paraments.h"

#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/ui/ui_actions.h"
#include <charconv>

RT_REGISTER_COMPONENT(TestSceneParaments)
RT_UI_METHOD(TestSceneParaments, updateLevel)
RT_UI_METHOD(TestSceneParaments, updateCurrency1)
RT_UI_METHOD(TestSceneParaments, updateCurrency2)
RT_UI_METHOD(TestSceneParaments, incrementLevel)
RT_UI_METHOD(TestSceneParaments, incrementCurrency1)
RT_UI_METHOD(TestSceneParaments, incrementCurrency2)
RT_UI_METHOD(TestSceneParaments, updateMode)
RT_UI_METHOD(TestSceneParaments, toggleBloom)
RT_UI_METHOD(TestSceneParaments, toggleVignette)
RT_UI_METHOD(TestSceneParaments, toggleResetGame)
RT_UI_METHOD(TestSceneParaments, log)

namespace {
const char* truth(bool b) { return b ? "True" : "False"; }

// Text that is not a number overwrites the old value with 0, so emptying a field resets its
// parameter.
void store(int& target, const std::string& s) {
    target = TestSceneParaments::parseDecimal(s);
    rt::Log::info(std::to_string(target));
}

// The value changes even when no field is assigned. The setter without notification keeps this
// write from being handled as typed input.
void add(int& target, int delta, const rt::Ref<DevInputField>& field) {
    target += delta;
    if (field) field->setTextWithoutNotify(std::to_string(target));
}
} // namespace

// The whole string must be one number that fits an int: "12" gives 12 and "-5" gives -5, while
// "12a", " 12", "+3" and "99999999999" give 0. from_chars ignores the locale and does not throw.
int TestSceneParaments::parseDecimal(const std::string& s) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end && !s.empty() ? v : 0;
}

void TestSceneParaments::updateLevel(std::string s) { store(level, s); }
void TestSceneParaments::updateCurrency1(std::string s) { store(currency1, s); }
void TestSceneParaments::updateCurrency2(std::string s) { store(currency2, s); }
void TestSceneParaments::incrementLevel(int delta) { add(level, delta, levelInput); }
void TestSceneParaments::incrementCurrency1(int delta) { add(currency1, delta, currency1Input); }
void TestSceneParaments::incrementCurrency2(int delta) { add(currency2, delta, currency2Input); }

void TestSceneParaments::updateMode() {
    // Without a drop-down the previous mode is kept.
    if (modeDropDown) mode = modeDropDown->selectedText();
}

void TestSceneParaments::log() {
    rt::Log::info(std::string("Reset Game: ") + truth(resetGame));
    rt::Log::info("Level: " + std::to_string(level));
    rt::Log::info("Currency1: " + std::to_string(currency1));
    rt::Log::info("Currency2: " + std::to_string(currency2));
    rt::Log::info(std::string("Bloom: ") + truth(bloom));
    rt::Log::info(std::string("Vignette: ") + truth(vignette));
}
