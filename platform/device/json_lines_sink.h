// Appends events as JSON lines ("one object per line") to a file in the data
// folder: the local stand-in for services that would send them over the network.
// Each line gets a sequence number and a UTC time stamp.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace rt {

class JsonLinesSink {
public:
    explicit JsonLinesSink(std::string fileName) : fileName_(std::move(fileName)) {}

    // "" (the default) means Storage::dataPath(), asked at every write.
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }
    std::string filePath() const;
    // Adds "seq" and "time" in front of the event's own fields.
    void append(const nlohmann::ordered_json& event);
    uint64_t written() const { return sequence_; }
    void resetSequence() { sequence_ = 0; }

private:
    std::string fileName_;
    std::string folder_;
    uint64_t sequence_ = 0;
};

} // namespace rt
