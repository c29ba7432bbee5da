// Command-line options of the game executable (the runtime's options; the
// game itself has no configuration of its own).
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    float botMissRate = 0.1f;
    std::optional<int> levels;
    std::optional<int> frames;
    std::optional<float> seconds;
    bool fixedStep = false;
    std::string dataDir;
    int width = 540;
    int height = 960;
    std::optional<unsigned> seed;
    std::string screenshot;
    std::string summary;
    bool noRender = false;
    std::string audioOut;  // a 16-bit stereo WAV of what a player would hear
    std::string scene;  // start here instead of the start-up choice
    std::string lang;  // device language override, e.g. "de-DE"; empty: the process locale
    bool help = false;
};

// A bad option: the message is the one line the executable prints.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

AppOptions parseOptions(const std::vector<std::string>& args);
// An option's value as messages show it: control characters escaped ("\n"), so a
// message stays one line.
std::string shownValue(const std::string& value);
std::string optionsUsage();

} // namespace rt
