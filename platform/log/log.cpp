/*
 * Hands each message to the registered sinks first and then, if the terminal is enabled and the
 * level reaches the minimum, to standard error. The sink list, the terminal sink and its two
 * settings sit in one state object that the static Log methods share. The minimum level filters
 * the terminal alone, so registered sinks receive every level.
 */
#include "platform/log/log.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace rt {
namespace {

struct LogState {
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> stderrSink = std::make_shared<StderrSink>();
    bool stderrEnabled = true;
    LogLevel minimum = LogLevel::Info;
};

// Built on first use, so a static object elsewhere that logs from its constructor finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

} // namespace

std::string demangle(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the text with malloc, so it is copied into a string and then freed.
    // On failure the raw type name is used, and free accepts the null pointer.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::info(std::string_view m) { write(LogLevel::Info, m); }
void Log::warning(std::string_view m) { write(LogLevel::Warning, m); }
void Log::error(std::string_view m) { write(LogLevel::Error, m); }

void Log::write(LogLevel level, std::string_view message) {
    writeQuiet(level, message);
    auto& s = state();
    if (s.stderrEnabled && level >= s.minimum) s.stderrSink->write(level, message);
}

void Log::writeQuiet(LogLevel level, std::string_view message) {
    // Copy: a sink may remove itself while writing.
    auto sinks = state().sinks;
    // The copy holds its own references until the loop ends. A sink added meanwhile first sees the
    // next message.
    for (auto& sink : sinks) sink->write(level, message);
}

void Log::addSink(std::shared_ptr<LogSink> sink) { state().sinks.push_back(std::move(sink)); }
// Drops every entry for this sink, so one added twice goes in a single call. An unknown sink
// changes nothing.
void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    auto& v = state().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
void Log::setStderrEnabled(bool enabled) { state().stderrEnabled = enabled; }
void Log::setMinimumLevel(LogLevel level) { state().minimum = level; }

void StderrSink::write(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

FileSink::FileSink(const std::string& path) : out_(path, std::ios::app) {}
void FileSink::write(LogLevel level, std::string_view message) {
    out_ << "[" << logLevelName(level) << "] " << message << '\n';
    // Information lines come every few frames: they reach the file with the
    // stream's buffer (at the latest when the sink closes); a warning or an
    // error is written out at once, with everything before it.
    if (level != LogLevel::Info) out_.flush();
}

LogCapture::LogCapture() {
    // Non-owning alias: the capture is owned by the test, the registry only points at it.
    self_ = std::shared_ptr<LogSink>(this, [](LogSink*) {});
    Log::addSink(self_);
}
// Has to unregister here: the registry's pointer does not keep the capture alive, and a later
// message would reach a destroyed object.
LogCapture::~LogCapture() { Log::removeSink(self_); }
void LogCapture::write(LogLevel level, std::string_view message) { lines_.push_back({level, std::string(message)}); }
// Compares whole lines, not parts: after "disk full" is logged, asking for "disk" gives false.
bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}
bool LogCapture::contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level && l.text == text; });
}
std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_) if (l.level == level) out.push_back(l.text);
    return out;
}

} // namespace rt
