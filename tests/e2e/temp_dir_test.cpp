#include "temp_dir.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A test program takes its temporary folders with it when it ends; a forked
// child ending does not take its parent's.
TEST(TempDir, FoldersGoWhenTheProgramEnds) {
    const std::string parentDir = jrtest::makeTempDir("e2e-parent");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::fflush(nullptr);  // the child's exit must not print the parent's buffered output again
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string dir = jrtest::makeTempDir("e2e-child");
        std::ofstream(dir + "/file.txt") << "left behind?";
        ssize_t written = ::write(pipeFds[1], dir.data(), dir.size());
        ::close(pipeFds[1]);
        std::exit(written == static_cast<ssize_t>(dir.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string childDir;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) childDir.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(childDir.empty());
    EXPECT_FALSE(fs::exists(childDir)) << childDir;
    EXPECT_TRUE(fs::is_directory(parentDir));
}
