/*
 * Checks analytics events and appends them as JSON records to a sink. One shared client holds the
 * sink and the initialized flag; initialize() has to come before any event, and requireReady
 * enforces that along with a usable name. Records are built only after those checks, so a rejected
 * event leaves nothing in the sink.
 */
#include "platform/device/analytics_client.h"
#include <stdexcept>

namespace rt {
namespace {

void checkName(const std::string& what, const std::string& name) {
    if (name.empty()) throw std::invalid_argument(what + ": the name is empty");
    // Read as unsigned, so UTF-8 bytes above 127 do not turn negative and count as control
    // characters.
    for (unsigned char c : name)
        if (c < 0x20) throw std::invalid_argument(what + ": the name '" + name + "' has a control character");
}

} // namespace

const char* progressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
    }
    return "?";
}

AnalyticsClient& AnalyticsClient::instance() {
    static AnalyticsClient client;
    return client;
}

void AnalyticsClient::initialize() {
    // Further calls do nothing, so the sink gets one initialize record until reset().
    if (initialized_) return;
    sink_.append({{"type", "initialize"}});
    // Set after the append, so if that throws the client stays uninitialized.
    initialized_ = true;
}

void AnalyticsClient::requireReady(const std::string& what, const std::string& name) const {
    if (!initialized_) throw std::logic_error("AnalyticsClient: " + what + " '" + name + "' sent before initialize()");
    checkName("AnalyticsClient: " + what, name);
}

void AnalyticsClient::addProgressionEvent(ProgressionStatus status, const std::string& progression) {
    requireReady("progression event", progression);
    sink_.append({{"type", "progression"}, {"status", progressionStatusName(status)}, {"progression", progression}});
}

void AnalyticsClient::addDesignEvent(const std::string& eventId, std::optional<double> value) {
    requireReady("design event", eventId);
    nlohmann::ordered_json e{{"type", "design"}, {"event", eventId}};
    // Without a value the key is left out entirely, which keeps "no value" distinct from 0.
    if (value) e["value"] = *value;
    sink_.append(e);
}

void AnalyticsClient::reset() {
    initialized_ = false;
    sink_.setFolder({});
    sink_.resetSequence();
}

} // namespace rt
