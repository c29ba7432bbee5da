#include "platform/audio/sound_file.h"
#include <cstdlib>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace rt {

PcmSound decodeOgg(std::span<const uint8_t> bytes, const std::string& name) {
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis) throw SoundFileError("sound file '" + name + "': not a readable Ogg Vorbis stream (decoder error " + std::to_string(error) + ")");
    std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> guard(vorbis, stb_vorbis_close);
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels != 1 && info.channels != 2)
        throw SoundFileError("sound file '" + name + "': unsupported channel count " + std::to_string(info.channels) + " (1 or 2)");

    PcmSound sound;
    sound.channels = info.channels;
    sound.sampleRate = static_cast<int>(info.sample_rate);
    unsigned total = stb_vorbis_stream_length_in_samples(vorbis);
    if (total > 0) sound.samples.reserve(static_cast<size_t>(total) * info.channels);
    std::vector<short> chunk(4096 * info.channels);
    for (;;) {
        int frames = stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, chunk.data(), static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
    }
    int late = stb_vorbis_get_error(vorbis);
    if (sound.samples.empty() || (late != VORBIS__no_error && late != VORBIS_unexpected_eof))
        throw SoundFileError("sound file '" + name + "': damaged Ogg Vorbis stream (decoder error " + std::to_string(late) + ")");
    return sound;
}

} // namespace rt
