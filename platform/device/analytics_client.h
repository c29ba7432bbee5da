// The analytics client: progression events (start, complete, fail of a named
// progression such as "Level_12") and design events ("Shop:Buy:Item_3"),
// appended as JSON lines to "analytics.jsonl" in the data folder:
//   {"seq":2,"time":"...Z","type":"progression","status":"complete","progression":"Level_12"}
//   {"seq":3,"time":"...Z","type":"design","event":"Shop:Buy:Item_3"}
// Sending before initialize() is a programmer error and throws.
#pragma once
#include "platform/device/json_lines_sink.h"
#include <optional>
#include <string>

namespace rt {

enum class ProgressionStatus { Start, Complete, Fail };
const char* progressionStatusName(ProgressionStatus status);  // "start", "complete", "fail"

class AnalyticsClient {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static AnalyticsClient& instance();

    // Writes an "initialize" line once; later calls do nothing.
    void initialize();
    bool isInitialized() const { return initialized_; }
    void addProgressionEvent(ProgressionStatus status, const std::string& progression);
    void addDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);

    // The folder the file goes to; "" is the data folder.
    void setFolder(std::string folder) { sink_.setFolder(std::move(folder)); }
    std::string filePath() const { return sink_.filePath(); }
    // Not initialised, data folder, sequence from 1 (tests).
    void reset();

private:
    void requireReady(const std::string& what, const std::string& name) const;
    JsonLinesSink sink_{FILE_NAME};
    bool initialized_ = false;
};

} // namespace rt
