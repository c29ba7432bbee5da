/*
 * Turns the bot's command-line words into typed fields through handlers that each check one value,
 * then tests in a separate pass the rules that span several options.
 */
#include "game/autoplay/autoplay_options.h"

std::vector<rt::GameOption> AutoplayOptions::gameOptions() {
    return {
        {"--autoplay", "", "a bot plays through the real input path", [this](const std::string&) { autoplay = true; }},
        {"--bot-miss-rate", "R", "chance (0 to 1, default 0.1) the bot first picks a wrong shape",
         [this](const std::string& v) { botMissRate = rt::parseNumberOption("--bot-miss-rate", v, 0.0f, 1.0f); }},
        {"--bot-aim", "A", "strokes (default): measured drags; markers: onto the slider's markers; idle: no drags",
         [this](const std::string& v) {
             // Tested before the assignment, so a rejected word leaves botAim as it was.
             if (v != "strokes" && v != "markers" && v != "idle")
                 throw rt::OptionError("--bot-aim: '" + v + "' is not strokes, markers or idle");
             botAim = v;
         }},
        {"--levels", "N", "with --autoplay: stop after N finished levels",
         [this](const std::string& v) { levels = static_cast<int>(rt::parseWholeOption("--levels", v, 1, 1000000)); }},
        {"--bot-buy-skin", "ID", "with --autoplay: on the menu, open the skins screen and tap skin ID first",
         [this](const std::string& v) { buySkin = static_cast<int>(rt::parseWholeOption("--bot-buy-skin", v, 0, 1000000)); }},
    };
}

// Runs after the whole parse because a handler can't judge order: in "--levels 3 --autoplay",
// autoplay is still false when levels is set.
void AutoplayOptions::check() const {
    if (levels && !autoplay) throw rt::OptionError("--levels: only with --autoplay");
    // A plain string can't show whether it was given, so an explicit "strokes" passes without
    // --autoplay.
    if (botAim != "strokes" && !autoplay) throw rt::OptionError("--bot-aim: only with --autoplay");
    // Tests that a value is present, so skin 0 counts too.
    if (buySkin && !autoplay) throw rt::OptionError("--bot-buy-skin: only with --autoplay");
}
