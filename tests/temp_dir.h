// A new, empty folder of the test's own under the system's temporary folder:
// tests run in parallel and must not share files. Every folder made here is
// removed when the test program ends (only by the process that made it: a
// forked child leaves its parent's folders alone).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace jrtest {

namespace detail {
struct MadeDirs {
    std::mutex mutex;
    std::vector<std::pair<pid_t, std::string>> made;  // by which process
    ~MadeDirs() {
        std::error_code ec;
        for (const auto& [pid, path] : made)
            if (pid == ::getpid()) std::filesystem::remove_all(path, ec);
    }
};
inline MadeDirs& madeDirs() {
    static MadeDirs dirs;
    return dirs;
}
} // namespace detail

inline std::string makeTempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("jr-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    detail::MadeDirs& dirs = detail::madeDirs();
    std::lock_guard lock(dirs.mutex);
    dirs.made.emplace_back(::getpid(), pattern);
    return pattern;
}

} // namespace jrtest
