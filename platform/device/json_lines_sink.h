// Appends events as JSON lines ("one object per line") to a file in the data
// folder: the local stand-in for services that would send them over the network.
// Each line gets a sequence number and a UTC time stamp. Event logs are never worth
// a game: a line that cannot be written is dropped, and the first of a run of
// failures is logged once as an error naming the file.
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
    // Adds "seq" and "time" in front of the event's own fields; false when the line
    // could not be written (and was dropped).
    bool append(const nlohmann::ordered_json& event);
    uint64_t written() const { return sequence_; }
    uint64_t dropped() const { return dropped_; }
    void resetSequence() {
        sequence_ = 0;
        dropped_ = 0;
        failing_ = false;
    }

private:
    std::string fileName_;
    std::string folder_;
    uint64_t sequence_ = 0;
    uint64_t dropped_ = 0;
    bool failing_ = false;  // reported; quiet until a line is written again
};

} // namespace rt
