// One log facade for every layer: three levels, any number of sinks
// (standard error, a file, a capture for tests).
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rt {

// Readable C++ name of a type, for messages.
std::string demangle(const std::type_info& type);

enum class LogLevel { Info, Warning, Error };
const char* logLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void write(LogLevel level, std::string_view message);
    // To every sink but the terminal: repeats of a failure the terminal has already shown.
    static void writeQuiet(LogLevel level, std::string_view message);

    // Sinks are shared so a test capture can outlive or precede others.
    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    // Standard error is the only sink until this is turned off (tests, benchmarks).
    static void setStderrEnabled(bool enabled);
    static void setMinimumLevel(LogLevel level);
};

class StderrSink : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;
};

// Appends to a log file that stays bounded: past rotateBytes the file moves to
// "<path>.1" (replacing the one before) and a new one starts, so the log takes at
// most twice that. It never takes the space saves need: while the disk has less than
// reserveBytes free, lines are dropped.
class FileSink : public LogSink {
public:
    struct Limits {
        std::uintmax_t rotateBytes = 1u << 20;
        std::uintmax_t reserveBytes = 512u << 10;
    };
    explicit FileSink(const std::string& path) : FileSink(path, Limits{}) {}
    FileSink(const std::string& path, Limits limits);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    void write(LogLevel level, std::string_view message) override;
    // Why the file cannot be opened ("" when it is open), e.g. a folder in its place.
    const std::string& openError() const { return openError_; }
    // "<path>.1"
    static std::string previousPath(const std::string& path) { return path + ".1"; }

private:
    bool roomFor(std::uintmax_t bytes);
    void rotate();

    std::string path_;
    Limits limits_;
    std::FILE* out_ = nullptr;
    std::string openError_;
    std::uintmax_t size_ = 0;    // of the current file
    std::uintmax_t budget_ = 0;  // bytes that may go before free space is asked again
    unsigned dropped_ = 0;
};

// Records every line while alive; the usual way tests compare exact texts.
class LogCapture : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture() override;
    void write(LogLevel level, std::string_view message) override;
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    // Lines at the given level, texts only.
    std::vector<std::string> texts(LogLevel level) const;
    void clear() { lines_.clear(); }
private:
    std::vector<Line> lines_;
    std::shared_ptr<LogSink> self_;
};

} // namespace rt
