// Ogg Vorbis in the browser build, whose toolchain has no libvorbis: the stb decoder,
// with the same checks and messages as the desktop's (platform/audio/ogg_decoder.cpp).
#include "platform/audio/sound_file.h"
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-value"
#pragma clang diagnostic ignored "-Wunused-but-set-variable"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_vorbis.h>
#pragma clang diagnostic pop
#include <memory>

namespace rt {

PcmSound decodeOgg(std::span<const uint8_t> bytes, const std::string& name) {
    auto fail = [&](const std::string& what) { return SoundFileError("sound file '" + name + "': " + what); };
    int error = 0;
    // The decoder reads from `bytes` in place rather than copying them, so the span has to stay
    // valid until the decoder closes at the end of this function.
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis) throw fail("not a readable Ogg Vorbis stream (decoder error " + std::to_string(error) + ")");
    // Each throw further down also closes the decoder through this guard.
    std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> guard(vorbis, stb_vorbis_close);
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels != 1 && info.channels != 2)
        throw fail("unsupported channel count " + std::to_string(info.channels) + " (1 or 2)");
    if (info.sample_rate < 1000 || info.sample_rate > 384000)
        throw fail("implausible sample rate " + std::to_string(info.sample_rate));
    PcmSound sound;
    sound.channels = info.channels;
    sound.sampleRate = static_cast<int>(info.sample_rate);
    // Sized in shorts, not frames: 4096 frames per pass, which makes 8192 shorts for stereo.
    std::vector<short> chunk(4096 * info.channels);
    for (;;) {
        // The result counts samples per channel. Zero ends the loop whether the stream finished or
        // broke, so the error has to be asked for afterwards.
        int frames = stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, chunk.data(), int(chunk.size()));
        if (frames <= 0) break;
        // Tested before the append, so the vector never holds more than the limit.
        if (sound.samples.size() / size_t(info.channels) + size_t(frames) > kMaxSoundFrames)
            throw fail("decodes to more than " + std::to_string(kMaxSoundFrames) + " frames");
        // A pass may fill only part of the chunk: 100 stereo frames append 200 values and leave
        // the stale rest behind.
        sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
    }
    int late = stb_vorbis_get_error(vorbis);
    // A stream that is cut short keeps what was decoded, but one that gave no samples at all is
    // refused even if the error is 0.
    if (sound.samples.empty() || (late != VORBIS__no_error && late != VORBIS_unexpected_eof))
        throw fail("damaged Ogg Vorbis stream (decoder error " + std::to_string(late) + ")");
    return sound;
}

} // namespace rt
