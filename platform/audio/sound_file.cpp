/*
 * Turns sound files into interleaved 16-bit samples and writes such samples back as WAVE.
 * decodeSound picks the decoder from the first four bytes; decodeWav walks the chunks, checks the
 * format and then converts. Unusable input ends in a SoundFileError that names the sound.
 */
#include "platform/audio/sound_file.h"
#include <cstring>
#include <fstream>
#include <iterator>

namespace rt {
namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
    throw SoundFileError("sound file '" + name + "': " + what);
}

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 0x01
// 0x02 reads as 0x0201.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

PcmSound decodeWav(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail(name, "not a RIFF/WAVE file");
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t pos = 12;
    // A chunk header takes 8 bytes; a shorter tail is ignored.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = u32(chunk + 4);
        // The loop condition guarantees pos + 8 fits, so this subtraction cannot wrap. Past this
        // check, the fmt and data pointers cover only bytes that exist.
        if (size > bytes.size() - pos - 8)
            fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end of the file");
        // Chunks may come in either order, unknown ones are skipped, and a repeated one replaces
        // the earlier.
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // A 5-byte chunk moves pos by 14: 8 for the header, 5 for the body and 1 for the pad.
        pos += 8 + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!fmt) fail(name, "no 'fmt ' chunk");
    // The last field read from the basic layout is the sample size at offset 14, two bytes long,
    // hence 16.
    if (fmtSize < 16) fail(name, "'fmt ' chunk is too short");
    if (!data) fail(name, "no 'data' chunk");

    uint16_t format = u16(fmt);
    if (format == kFormatExtensible && fmtSize >= 26) format = u16(fmt + 24);  // sub-format GUID starts with the tag
    int channels = u16(fmt + 2);
    uint32_t rate = u32(fmt + 4);
    int bits = u16(fmt + 14);
    if (format != kFormatPcm) fail(name, "unsupported format tag " + std::to_string(format) + " (only PCM is read)");
    if (channels != 1 && channels != 2) fail(name, "unsupported channel count " + std::to_string(channels) + " (1 or 2)");
    if (bits != 8 && bits != 16) fail(name, "unsupported sample size " + std::to_string(bits) + " bits (8 or 16)");
    if (rate < 1000 || rate > 384000) fail(name, "implausible sample rate " + std::to_string(rate));

    PcmSound sound;
    sound.channels = channels;
    sound.sampleRate = static_cast<int>(rate);
    size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // The checks above keep frameBytes from being zero. Division drops an incomplete last frame:
    // 10 bytes of 16-bit stereo give 2 frames, or 4 samples.
    size_t frames = dataSize / frameBytes;
    sound.samples.resize(frames * channels);
    // 8-bit WAVE samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    if (bits == 8) {
        for (size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<int16_t>(u16(data + 2 * i));
    }
    return sound;
}

PcmSound decodeSound(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes, name);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(bytes, name);
    fail(name, "neither a WAVE nor an Ogg file");
}

std::vector<uint8_t> encodeWav(const PcmSound& sound) {
    if (sound.channels < 1) throw std::invalid_argument("encodeWav: a sound needs at least one channel");
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header, so it is the 44 header bytes less 8, plus
    // the data. Two mono samples give 40.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, static_cast<uint16_t>(sound.channels));
    put32(out, static_cast<uint32_t>(sound.sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(out, static_cast<uint32_t>(sound.sampleRate * sound.channels * 2));
    put16(out, static_cast<uint16_t>(sound.channels * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : sound.samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

void writeWav(const std::string& path, const PcmSound& sound) {
    // Encoding comes before the file is opened, so a sound that encodeWav rejects does not
    // truncate an existing file.
    auto bytes = encodeWav(sound);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw SoundFileError("sound file '" + path + "': cannot be written");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw SoundFileError("sound file '" + path + "': write failed");
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundFileError("sound file '" + path + "': cannot be opened");
    // Stream buffer iterators take the bytes raw, without skipping whitespace. An empty file gives
    // an empty vector, which decodeSound then rejects.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace rt
