// Runs the game executable and collects what it left behind.
#pragma once
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;
    std::string stderrText;
    std::string stdoutText;  // runProgram only
};

std::string gameExecutable();
// Runs jelly-race with the arguments; stdout is discarded, stderr kept.
RunResult runGame(const std::vector<std::string>& args);
// Runs any built program (a path under the build folder), keeping stdout and stderr.
RunResult runProgram(const std::string& executable, const std::vector<std::string>& args);
std::string makeTempDir(const std::string& tag);
std::string readFile(const std::string& path);

} // namespace e2e
