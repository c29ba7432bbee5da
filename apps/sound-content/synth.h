// Small deterministic synthesis kit for the game's sounds: oscillators, noise
// from a fixed-seed generator, envelopes and a one-pole filter. Everything
// works on float samples in -1..1 at one sample rate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;

struct Buffer {
    int channels = 1;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// Noise that is the same every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float next();  // uniform -1..1
private:
    uint32_t state_;
};

// A sample of a band-limited-enough shape at phase p (cycles).
float sine(double p);
float triangle(double p);
float softSquare(double p);  // a square with rounded edges, gentle on the ear

// Exponential decay from 1 with the given time to fall by 60 dB.
float decay(double t, double t60);
// Linear attack over `attack` seconds, then exponential decay.
float envelope(double t, double attack, double t60);

// Adds src into dst at frame `at`, scaled.
void mixInto(Buffer& dst, const Buffer& src, size_t at, float gain);
// Scales so the highest absolute sample is `peak`.
void normalize(Buffer& b, float peak);
// Short fades at both ends so nothing clicks.
void fadeEdges(Buffer& b, double seconds);

// Writes the sound as Ogg Vorbis (libvorbisenc, fixed stream serial) or WAV.
void writeOgg(const std::string& path, const Buffer& b, float quality);
void writeWavFile(const std::string& path, const Buffer& b);

} // namespace soundgen
