/*
 * Finds the process's threads by name through /proc and ties them to cores with the Linux affinity
 * calls. All checks that can call the whole job off come before the first thread is pinned, so
 * giving up there leaves the scheduling as it was.
 */
#include "platform/gl/raster_threads.h"
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dirent.h>
#include <sched.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#endif

namespace rt {

int spreadRasterThreads(const char* prefix) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);

    // Threads of this process named prefix + index, in index order.
    const std::string want = prefix;
    std::vector<std::pair<int, pid_t>> found;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long tid = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which are not thread ids.
        if (!end || *end || tid <= 0) continue;
        std::ifstream f("/proc/self/task/" + std::string(e->d_name) + "/comm");
        std::string name;
        std::getline(f, name);
        if (name.size() <= want.size() || name.compare(0, want.size(), want) != 0) continue;
        int index = std::atoi(name.c_str() + want.size());
        found.emplace_back(index, pid_t(tid));
    }
    closedir(dir);
    // More threads than cores (or two sets of them): leave them to the scheduler.
    if (found.empty() || found.size() > cores.size()) return 0;
    // Two threads with one index would land on the same core, so a repeat stops everything.
    for (auto& [index, tid] : found)
        for (auto& [other, otherTid] : found)
            if (tid != otherTid && index == other) return 0;

    int placed = 0;
    for (auto& [index, tid] : found) {
        // The index picks from the allowed cores, not from raw core numbers: with cores 2 and 5
        // allowed, index 1 goes to core 5 and index 3 is left unpinned.
        if (index < 0 || size_t(index) >= cores.size()) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[size_t(index)], &one);
        if (sched_setaffinity(tid, sizeof one, &one) == 0) ++placed;
    }
    return placed;
#else
    (void)prefix;
    return 0;
#endif
}

} // namespace rt
