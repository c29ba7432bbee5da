// The test scene's parameters typed into its fields (a level, two
// currencies, a mode, two post-effect switches and a reset switch), kept for
// the whole run. Nothing else in the game reads them.
#pragma once
#include "framework/core/singleton.h"
#include "game/tools/dev_widgets.h"
#include <string>

class TestSceneParaments : public TolvarLib::SingletonDontDestroy<TestSceneParaments> {
public:
    int level = 0, currency1 = 0, currency2 = 0;
    std::string mode;
    bool bloom = false, vignette = false, resetGame = false;

    // A decimal number (0 when it is not one), stored and logged.
    void updateLevel(std::string s);
    void updateCurrency1(std::string s);
    void updateCurrency2(std::string s);
    // Adds delta and shows the new value in the matching field.
    void incrementLevel(int delta);
    void incrementCurrency1(int delta);
    void incrementCurrency2(int delta);
    // The drop-down's selected option.
    void updateMode();
    void toggleBloom() { bloom = !bloom; }
    void toggleVignette() { vignette = !vignette; }
    void toggleResetGame() { resetGame = !resetGame; }
    // Six lines: reset, level, both currencies, bloom and vignette.
    void log();

    static int parseDecimal(const std::string& s);

private:
    rt::Ref<DevInputField> levelInput, currency1Input, currency2Input;
    rt::Ref<DevDropdown> modeDropDown;

    FIELDS_AS("_levelInput, _currency1Input, _currency2Input, _modeDropDown",
              levelInput, currency1Input, currency2Input, modeDropDown)
};
