// The bot's command-line options (--autoplay, --bot-miss-rate, --bot-aim, --levels, --bot-buy-skin), which the
// game registers with the application beside the runtime's own.
#pragma once
#include "platform/app/options.h"
#include <optional>
#include <string>
#include <vector>

struct AutoplayOptions {
    bool autoplay = false;
    float botMissRate = 0.1f;
    std::string botAim = "strokes";  // strokes, markers or idle (AutoplayBot::Aim)
    std::optional<int> levels;
    std::optional<int> buySkin;  // a skin id the bot taps on the menu's skins screen before playing

    // The options, each writing into this object (which must outlive the parse).
    std::vector<rt::GameOption> gameOptions();
    // The rules between them once all are read; throws rt::OptionError.
    void check() const;
};
