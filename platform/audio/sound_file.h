// Sound file codecs: RIFF/WAVE (PCM 8 and 16 bit, mono and stereo) read and
// written by us, Ogg Vorbis decoded by libvorbisfile. Everything lands as
// interleaved signed 16-bit samples, which is what the mixer takes.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

// A sound file that cannot be read; the message names the file and the fault.
class SoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PcmSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved, channels per frame

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Longer sounds are refused rather than decoded (about 11 minutes at 44.1 kHz).
constexpr size_t kMaxSoundFrames = 30'000'000;

// `name` is only used in error messages.
PcmSound decodeWav(std::span<const uint8_t> bytes, const std::string& name);
PcmSound decodeOgg(std::span<const uint8_t> bytes, const std::string& name);
// Picks the codec from the file's signature ("RIFF" or "OggS").
PcmSound decodeSound(std::span<const uint8_t> bytes, const std::string& name);

std::vector<uint8_t> encodeWav(const PcmSound& sound);
void writeWav(const std::string& path, const PcmSound& sound);
std::vector<uint8_t> readFileBytes(const std::string& path);

} // namespace rt
