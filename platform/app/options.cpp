#include "platform/app/options.h"
#include "platform/device/device_locale.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <sstream>

namespace rt {

std::string shownValue(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Plain decimal only: strtoll and strtof also take leading blanks, '+', hex and "inf".
bool plainInteger(const std::string& v) {
    size_t i = v.size() > 1 && v[0] == '-' ? 1 : 0;
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (!isDigit(v[i])) return false;
    return true;
}

bool plainDecimal(const std::string& v) {
    size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    size_t digits = 0;
    for (; i < v.size() && isDigit(v[i]); ++i) ++digits;
    if (i < v.size() && v[i] == '.')
        for (++i; i < v.size() && isDigit(v[i]); ++i) ++digits;
    if (digits == 0) return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        size_t exponent = 0;
        for (; i < v.size() && isDigit(v[i]); ++i) ++exponent;
        if (exponent == 0) return false;
    }
    return i == v.size();
}

// The two-letter languages (ISO 639-1, with the older iw, ji and in phones still report).
bool knownLanguage(const std::string& code) {
    static const std::string codes =
        " aa ab ae af ak am an ar as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de dv dz ee"
        " el en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht hu hy hz ia id ie ig ii ik in io"
        " is it iu iw ja ji jv ka kg ki kj kk kl km kn ko kr ks ku kv kw ky la lb lg li ln lo lt lu lv mg mh mi mk ml"
        " mn mr ms mt my na nb nd ne ng nl nn no nr nv ny oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se"
        " sg si sk sl sm sn so sq sr ss st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa"
        " wo xh yi yo za zh zu ";
    return codes.find(" " + code + " ") != std::string::npos;
}

// language[-Script][-REGION][.codeset], '-' or '_' between: "de", "pt-BR", "zh-Hant",
// "zh_TW", "sr_Latn_RS", "pt_BR.UTF-8", "es-419".
bool languageCode(const std::string& value) {
    std::string text = value;
    if (size_t dot = text.find('.'); dot != std::string::npos) {
        std::string codeset = text.substr(dot + 1);
        if (codeset.empty()) return false;
        for (char c : codeset)
            if (!isLetter(c) && !isDigit(c) && c != '-') return false;
        text.resize(dot);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '-' || text[i] == '_') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    auto letters = [](const std::string& s) {
        for (char c : s)
            if (!isLetter(c)) return false;
        return !s.empty();
    };
    std::string language = parts[0];
    for (char& c : language) c = static_cast<char>(c | 0x20);
    if (!letters(language) || (language.size() == 2 ? !knownLanguage(language) : language.size() != 3)) return false;
    size_t i = 1;
    if (i < parts.size() && parts[i].size() == 4 && letters(parts[i])) ++i;  // script
    if (i < parts.size() && ((parts[i].size() == 2 && letters(parts[i])) ||
                             (parts[i].size() == 3 && isDigit(parts[i][0]) && isDigit(parts[i][1]) && isDigit(parts[i][2]))))
        ++i;  // region
    return i == parts.size();
}

} // namespace

// 64-bit everywhere: a seed reaches 4294967295, past a 32-bit long (the browser's).
long long parseWholeOption(const std::string& opt, const std::string& v, long long lo, long long hi) {
    errno = 0;
    char* end = nullptr;
    long long n = plainInteger(v) ? std::strtoll(v.c_str(), &end, 10) : 0;
    if (!plainInteger(v) || *end != '\0' || errno == ERANGE)
        throw OptionError(opt + ": '" + shownValue(v) + "' is not a whole number");
    if (n < lo || n > hi)
        throw OptionError(opt + ": " + v + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return n;
}

float parseNumberOption(const std::string& opt, const std::string& v, float lo, float hi) {
    char* end = nullptr;
    float f = plainDecimal(v) ? std::strtof(v.c_str(), &end) : 0.0f;
    if (!plainDecimal(v) || *end != '\0' || !std::isfinite(f))
        throw OptionError(opt + ": '" + shownValue(v) + "' is not a number");
    if (f < lo || f > hi) {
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
    line.append(names.size() < 22 ? 22 - names.size() : 1, ' ');
    return line + help + "\n";
}

} // namespace

AppOptions parseOptions(const std::vector<std::string>& args, const std::vector<GameOption>& gameOptions) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw OptionError(a + ": needs a value");
            return args[++i];
        };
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
            if (o.dataDir.empty()) throw OptionError("--data-dir: needs a folder");
        } else if (a == "--size") {
            const std::string& v = value();
            size_t x = v.find('x');
            if (x == std::string::npos) throw OptionError("--size: '" + shownValue(v) + "' is not WIDTHxHEIGHT");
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
            if (!languageCode(o.lang))
                throw OptionError("--lang: '" + shownValue(o.lang) + "' is not a language code such as de-DE");
        } else throw OptionError("unknown option '" + shownValue(a) + "' (try --help)");
    }
    if (o.seconds && !(*o.seconds > 0)) throw OptionError("--seconds: must be more than 0");
    if (!o.screenshot.empty() && o.noRender) throw OptionError("--screenshot: nothing is drawn with --no-render");
    if (!o.summary.empty() && !o.audioOut.empty()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const bool same = fs::absolute(o.summary, ec).lexically_normal() == fs::absolute(o.audioOut, ec).lexically_normal() ||
                          fs::equivalent(o.summary, o.audioOut, ec);
        if (same) throw OptionError("--summary and --audio-out name the same file '" + shownValue(o.summary) + "'");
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
