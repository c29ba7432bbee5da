// Small helpers for the audio tests: tones, temporary folders, reading back
// what the wave-file output wrote.
#pragma once
#include "platform/audio/sound_file.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace rt::test {

inline PcmSound tone(double seconds, double hz, int channels = 1, int rate = 44100, double amplitude = 0.5) {
    PcmSound s;
    s.channels = channels;
    s.sampleRate = rate;
    size_t frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
        for (int c = 0; c < channels; ++c) s.samples.push_back(v);
    }
    return s;
}

// A folder unique to this process and test, removed at the end.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("jr-audio-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Analysis {
    double rms = 0;             // over the whole file, both channels
    double rmsLeft = 0, rmsRight = 0;
    double peak = 0;
    double audibleSeconds = 0;  // first to last sample above the threshold
    double frequency = 0;       // from zero crossings of the left channel over the audible span
};

inline Analysis analyse(const PcmSound& s, int threshold = 200) {
    Analysis a;
    size_t frames = s.frames();
    if (frames == 0) return a;
    size_t first = frames, last = 0;
    double sum = 0, sumL = 0, sumR = 0;
    for (size_t f = 0; f < frames; ++f) {
        double l = s.samples[f * s.channels];
        double r = s.samples[f * s.channels + (s.channels - 1)];
        sumL += l * l;
        sumR += r * r;
        sum += l * l + r * r;
        a.peak = std::max({a.peak, std::abs(l), std::abs(r)});
        if (std::abs(l) > threshold || std::abs(r) > threshold) {
            first = std::min(first, f);
            last = f;
        }
    }
    a.rms = std::sqrt(sum / (2.0 * frames));
    a.rmsLeft = std::sqrt(sumL / frames);
    a.rmsRight = std::sqrt(sumR / frames);
    if (first <= last && first < frames) {
        a.audibleSeconds = static_cast<double>(last - first + 1) / s.sampleRate;
        int crossings = 0;
        for (size_t f = first + 1; f <= last; ++f) {
            int16_t p = s.samples[(f - 1) * s.channels], c = s.samples[f * s.channels];
            if ((p < 0) != (c < 0)) ++crossings;
        }
        a.frequency = crossings / 2.0 / a.audibleSeconds;
    }
    return a;
}

} // namespace rt::test
