// Command-line options of an executable on the runtime: the runtime's own (window,
// time, files) and the ones the game adds (GameOption), read in one pass.
#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

struct AppOptions {
    bool headless = false;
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
    bool version = false;
};

// A bad option: the message is the one line the executable prints.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option the game registers beside the runtime's.
struct GameOption {
    std::string name;   // "--levels"
    std::string value;  // the value's name in the usage ("N"); empty for a flag
    std::string help;   // its line in the usage
    // Takes the value ("" for a flag); throws OptionError for a bad one.
    std::function<void(const std::string& value)> set;
};

AppOptions parseOptions(const std::vector<std::string>& args, const std::vector<GameOption>& gameOptions = {});
// The game's options are listed after --headless.
std::string optionsUsage(const std::string& program, const std::vector<GameOption>& gameOptions = {});

// The runtime's rules for numbers, for game options to give the same messages.
long long parseWholeOption(const std::string& opt, const std::string& v, long long lo, long long hi);
float parseNumberOption(const std::string& opt, const std::string& v, float lo, float hi);

} // namespace rt
