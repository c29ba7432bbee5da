/*
 * Appends each event to a file as one line of JSON, numbered and stamped with UTC time. The path
 * is worked out anew for every append, so a folder change applies from the next line. Success or
 * failure updates the counters the next call reads.
 */
#include "platform/device/json_lines_sink.h"
#include "platform/log/log.h"
#include "platform/storage/storage.h"
#include <chrono>
#include <ctime>
#include <cstdio>

namespace rt {
namespace {

std::string utcNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

} // namespace

std::string JsonLinesSink::filePath() const { return (folder_.empty() ? Storage::dataPath() : folder_) + "/" + fileName_; }

bool JsonLinesSink::append(const nlohmann::ordered_json& event) {
    nlohmann::ordered_json line;
    // The counter advances only after a successful write: with 4 lines written, a dropped fifth
    // leaves seq 5 for the next event.
    line["seq"] = sequence_ + 1;
    line["time"] = utcNow();
    // An event field named seq or time replaces the value set above but keeps its place in front.
    for (auto& [key, value] : event.items()) line[key] = value;
    std::string path = filePath();
    try {
        if (!folder_.empty()) Storage::createDirectories(folder_);
        Storage::appendText(path, line.dump() + "\n");  // throws StorageError naming the file
    } catch (const std::exception& e) {
        ++dropped_;
        if (!failing_)
            Log::error(std::string("[JsonLinesSink::append] Error: ") + e.what() + " (events for it are dropped)");
        failing_ = true;
        return false;
    }
    failing_ = false;
    ++sequence_;
    return true;
}

} // namespace rt
