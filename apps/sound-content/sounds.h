// The game's sounds, each a pure function of nothing: the same samples every run.
#pragma once
#include "synth.h"
#include <functional>
#include <string>
#include <vector>

namespace soundgen {

struct SoundSpec {
    std::string file;  // under the asset folder, with extension
    std::string what;
    std::function<Buffer()> make;
};

// Effects go to sounds/, the music loops to Audio/ (where music assets load from).
std::vector<SoundSpec> allSounds();

} // namespace soundgen
