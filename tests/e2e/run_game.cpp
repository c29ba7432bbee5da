/*
 * Starts a program through the shell, waits for it and gathers its exit status and output for the
 * end-to-end tests. Output is redirected into files in a temporary folder, read back into a
 * RunResult, and the folder is deleted on return.
 */
#include "run_game.h"
#include "temp_dir.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

std::string gameExecutable() { return JR_BINARY_DIR "/apps/jelly-race/jelly-race"; }

// Wraps a word in single quotes so the shell takes it literally. A quote inside closes the string,
// adds an escaped quote and reopens it: it's becomes 'it'\''s'.
static std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The folder the output is caught in, gone once read.
struct OutputDir {
    std::string path = makeTempDir("output");
    ~OutputDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

RunResult runGame(const std::vector<std::string>& args) {
    OutputDir out;
    std::string errFile = out.path + "/stderr.txt";
    std::string cmd = quote(gameExecutable());
    for (auto& a : args) cmd += " " + quote(a);
    cmd += " >/dev/null 2>" + quote(errFile);
    int raw = std::system(cmd.c_str());
    RunResult r;
    // system returns a wait status, not the exit code itself. -1 stands for anything but a normal
    // exit.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.stderrText = readFile(errFile);
    return r;
}

RunResult runProgram(const std::string& executable, const std::vector<std::string>& args) {
    OutputDir out;
    const std::string& dir = out.path;
    std::string cmd = quote(executable);
    for (auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(dir + "/stdout.txt") + " 2>" + quote(dir + "/stderr.txt");
    int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.stderrText = readFile(dir + "/stderr.txt");
    r.stdoutText = readFile(dir + "/stdout.txt");
    return r;
}

std::string makeTempDir(const std::string& tag) { return jrtest::makeTempDir("e2e-" + tag); }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace e2e
