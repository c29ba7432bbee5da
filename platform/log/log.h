// One log facade for every layer: three levels, any number of sinks
// (standard error, a file, a capture for tests).
#pragma once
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

class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    void write(LogLevel level, std::string_view message) override;
private:
    std::ofstream out_;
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
