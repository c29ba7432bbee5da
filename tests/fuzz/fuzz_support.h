// Shared by the fuzz targets: a private temporary folder, a quiet log, and a
// runtime per input for the readers that build scene objects.
#pragma once
#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include "temp_dir.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace jrfuzz {

// Made once per process, removed at exit; the data folder points into it so
// nothing a target runs can write to the player's saves.
inline const std::string& tempDir() {
    // Leaked on purpose: the exit handler that removes the folder runs after statics are gone.
    static const std::string& dir = *new std::string([] {
        std::string d = jrtest::makeTempDir("fuzz");
        rt::Storage::setDataPath(d + "/data");
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(tempDir(), ec); });
        return d;
    }());
    return dir;
}

inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = tempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

inline void quiet() {
    rt::Log::setStderrEnabled(false);
    rt::Storage::createDirectories(rt::Storage::dataPath());
}

// A fresh runtime for one input, shut down again whatever the input did.
struct RuntimeScope {
    RuntimeScope() { rt::Runtime::create({.fixedStep = true, .seed = 1}); }
    ~RuntimeScope() { rt::Runtime::shutdown(); }
};

} // namespace jrfuzz

// Each target is one translation unit including this header once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    jrfuzz::tempDir();
    jrfuzz::quiet();
    return 0;
}
