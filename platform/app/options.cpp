/*
 * Turns the argument list into an AppOptions in one pass from left to right, and builds the usage
 * text. Game options don't land in AppOptions: each hands its text to its own set callback as it
 * is met. Numbers go through the two shared parsers, which check the whole text and then the
 * range. Every rejection is an OptionError that names the option, so the first bad argument ends
 * the parse.
 */
#include "platform/app/options.h"
#include "platform/device/device_locale.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rt {

// 64-bit everywhere: a seed reaches 4294967295, past a 32-bit long (the browser's).
long long parseWholeOption(const std::string& opt, const std::string& v, long long lo, long long hi) {
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    // Empty text needs its own test: strtoll would return 0 with end already at the terminator,
    // which looks like success. Trailing characters, as in "12a", leave end short of it.
    if (v.empty() || *end != '\0' || errno == ERANGE)
        throw OptionError(opt + ": '" + v + "' is not a whole number");
    // Checked while still 64-bit, so callers can narrow the result to int or unsigned without loss
    // when their bounds fit.
    if (n < lo || n > hi)
        throw OptionError(opt + ": " + v + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return n;
}

float parseNumberOption(const std::string& opt, const std::string& v, float lo, float hi) {
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    // strtof accepts "nan" and "inf" and turns 1e99 into infinity. NaN must stop here, since both
    // range comparisons below are false for it.
    if (v.empty() || *end != '\0' || !std::isfinite(f)) throw OptionError(opt + ": '" + v + "' is not a number");
    if (f < lo || f > hi) {
        // A stream prints the bounds briefly, 0 rather than the 0.000000 of std::to_string.
        std::ostringstream s;
        s << opt << ": " << v << " is out of range (" << lo << " to " << hi << ")";
        throw OptionError(s.str());
    }
    return f;
}

namespace {

// "  --name VALUE          help": the names padded to one column.
std::string usageLine(const std::string& names, const std::string& help) {
    std::string line = "  " + names;
    // "--levels N" has 10 characters and gets 12 spaces; names of 22 or more still get one, so the
    // help never touches them.
    line.append(names.size() < 22 ? 22 - names.size() : 1, ' ');
    return line + help + "\n";
}

} // namespace

// A repeated runtime option overwrites the earlier value, and --help or --version doesn't stop the
// reading, so a bad argument after it still throws.
AppOptions parseOptions(const std::vector<std::string>& args, const std::vector<GameOption>& gameOptions) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value, so the loop won't read it as an option; even text starting
        // with "--" is taken.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw OptionError(a + ": needs a value");
            return args[++i];
        };
        // Game options are searched first, so one that shares a runtime option's name replaces it.
        auto game = std::find_if(gameOptions.begin(), gameOptions.end(), [&](const GameOption& g) { return g.name == a; });
        if (game != gameOptions.end()) game->set(game->value.empty() ? std::string() : value());
        else if (a == "--headless") o.headless = true;
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--no-render") o.noRender = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--frames") o.frames = static_cast<int>(parseWholeOption(a, value(), 1, 1000000000));
        else if (a == "--seconds") o.seconds = parseNumberOption(a, value(), 0.0f, 1e7f);
        else if (a == "--data-dir") {
            o.dataDir = value();
            // Empty is also the field's unset state, so an empty argument would pass for an option
            // never given.
            if (o.dataDir.empty()) throw OptionError("--data-dir: needs a folder");
        } else if (a == "--size") {
            const std::string& v = value();
            size_t x = v.find('x');
            if (x == std::string::npos) throw OptionError("--size: '" + v + "' is not WIDTHxHEIGHT");
            // For "540x960" x is 3, giving "540" and "960". "540x" fails on the empty height,
            // "1x2x3" on its width below 16.
            o.width = static_cast<int>(parseWholeOption(a, v.substr(0, x), 16, 8192));
            o.height = static_cast<int>(parseWholeOption(a, v.substr(x + 1), 16, 8192));
        } else if (a == "--seed") o.seed = static_cast<unsigned>(parseWholeOption(a, value(), 0, 4294967295LL));
        else if (a == "--screenshot") {
            o.screenshot = value();
            if (o.screenshot.empty()) throw OptionError("--screenshot: needs a file name");
        } else if (a == "--audio-out") {
            o.audioOut = value();
            if (o.audioOut.empty()) throw OptionError("--audio-out: needs a file name");
        } else if (a == "--summary") {
            o.summary = value();
            if (o.summary.empty()) throw OptionError("--summary: needs a file name");
        } else if (a == "--scene") {
            o.scene = value();
            if (o.scene.empty()) throw OptionError("--scene: needs a scene name");
        } else if (a == "--lang") {
            o.lang = value();
            if (!parseLocale(o.lang)) throw OptionError("--lang: '" + o.lang + "' is not a language code such as de-DE");
        } else throw OptionError("unknown option '" + a + "' (try --help)");
    }
    return o;
}

std::string optionsUsage(const std::string& program, const std::vector<GameOption>& gameOptions) {
    std::string usage = "usage: " + program + " [options]\n"
                        "  --headless            no window: offscreen rendering\n";
    for (const GameOption& g : gameOptions) usage += usageLine(g.value.empty() ? g.name : g.name + " " + g.value, g.help);
    return usage +
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --fixed-step          every frame is 1/60 s of game time\n"
           "  --data-dir DIR        the per-user data folder\n"
           "  --size WxH            window or offscreen size (default 540x960)\n"
           "  --seed N              the random source\n"
           "  --screenshot FILE     write the last frame as PNG\n"
           "  --summary FILE        write a JSON summary\n"
           "  --no-render           skip drawing (simulation only)\n"
           "  --audio-out FILE      write what a player would hear as a 16-bit stereo WAV\n"
           "  --scene NAME          start in that scene of the build list\n"
           "  --lang CODE           the device language, e.g. de-DE (default: the process locale)\n"
           "  --version             print the version and stop\n";
}

} // namespace rt
