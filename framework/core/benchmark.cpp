/*
 * Times named stretches of work: start stores a time point in a table owned by the current
 * runtime, and stop takes it out and logs the difference.
 */
#include "framework/core/benchmark.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <chrono>
#include <map>

namespace TolvarLib {

namespace {

// The run's stopwatches: one left running does not time the next run.
struct Stopwatches final : rt::FrameSystem {
    std::map<std::string, std::chrono::steady_clock::time_point> started;
};

std::map<std::string, std::chrono::steady_clock::time_point>& table() {
    return rt::Runtime::current().system<Stopwatches>().started;
}

} // namespace

void Benchmark::start(const std::string& name) {
    auto now = std::chrono::steady_clock::now();
    // emplace leaves an existing entry untouched, so a repeated start only logs.
    if (!table().emplace(name, now).second)
        rt::Log::info("[Benchmark::start] Performance watcher with name " + name + " already exist.");
}

void Benchmark::stop(const std::string& name) {
    auto it = table().find(name);
    if (it == table().end()) return;
    // The cast drops fractions: 1.9 ms logs as 1ms. The start time must be read before the erase
    // invalidates the iterator.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - it->second);
    table().erase(it);
    rt::Log::info("[Benchmark::" + name + "] Elapsed Time: " + std::to_string(ms.count()) + "ms");
}

} // namespace TolvarLib
