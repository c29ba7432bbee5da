// Ogg Vorbis through the reference decoder (libvorbisfile), reading from memory.
// Damaged files end in a SoundFileError; nothing is sized by the file's own
// length fields, and the decoded length is capped.
#include "platform/audio/sound_file.h"
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <cstring>

namespace rt {
namespace {

// The decoder's cursor over the caller's bytes, which it does not own. The read and seek callbacks
// keep at within 0..bytes.size(), so the subtraction in readBytes cannot wrap.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

size_t readBytes(void* out, size_t size, size_t count, void* source) {
    auto& s = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    // Only whole items are copied, as with fread. With 10 bytes left, size 4 and count 5 give n =
    // 2: 8 bytes are copied and 2 stay unread. At the end n is 0.
    size_t n = std::min(count, (s.bytes.size() - s.at) / size);
    if (n) std::memcpy(out, s.bytes.data() + s.at, n * size);
    s.at += n * size;
    return n;
}

int seekBytes(void* source, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s.at) : ogg_int64_t(s.bytes.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Checks the offset against the room on either side instead of adding first, so a huge offset
    // cannot overflow. At byte 40 of 100, a relative seek may go from -40 to 60; landing exactly
    // on the end is allowed.
    if (offset < -base || offset > ogg_int64_t(s.bytes.size()) - base) return -1;
    s.at = size_t(base + offset);
    return 0;
}

long tellBytes(void* source) { return long(static_cast<MemoryStream*>(source)->at); }

std::string reason(long code) {
    switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EFAULT: return "decoder fault";
    case OV_EBADLINK: return "damaged stream link";
    case OV_EINVAL: return "invalid stream";
    case OV_HOLE: return "gap in the data";
    default: return "decoder error " + std::to_string(code);
    }
}

} // namespace

PcmSound decodeOgg(std::span<const uint8_t> bytes, const std::string& name) {
    auto fail = [&](const std::string& what) -> SoundFileError { return SoundFileError("sound file '" + name + "': " + what); };
    MemoryStream stream{bytes};
    OggVorbis_File file;
    // There is no close callback because the memory belongs to the caller.
    const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
    if (int e = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); e != 0)
        throw fail("not a readable Ogg Vorbis stream (" + reason(e) + ")");
    // Declared only after a successful open, so ov_clear runs for the return and for every throw
    // below.
    struct Close {
        OggVorbis_File* f;
        ~Close() { ov_clear(f); }
    } close{&file};

    const vorbis_info* info = ov_info(&file, -1);
    if (!info) throw fail("no Vorbis stream information");
    const int channels = info->channels;
    if (channels != 1 && channels != 2) throw fail("unsupported channel count " + std::to_string(channels) + " (1 or 2)");
    if (info->rate < 1000 || info->rate > 384000) throw fail("implausible sample rate " + std::to_string(info->rate));

    PcmSound sound;
    sound.channels = channels;
    sound.sampleRate = int(info->rate);
    std::vector<char> chunk(16384);
    int section = 0;
    for (;;) {
        // Asks for little-endian, 16-bit, signed samples. The result is a byte count, 0 at the end
        // of the stream, or a negative code.
        long got = ov_read(&file, chunk.data(), int(chunk.size()), 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a lost page: the decoder resyncs on the next one
        if (got < 0) throw fail("damaged Ogg Vorbis stream (" + reason(got) + ")");
        // Chained streams may change format part-way; the mixer takes one.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || now->rate != info->rate)
            throw fail("the stream changes channel count or sample rate part-way");
        // Bytes to samples across all channels: 4096 bytes are 2048 samples, or 1024 stereo
        // frames.
        size_t count = size_t(got) / 2;
        // The cap counts frames, so it is scaled by the channel count. It is tested before the
        // resize, which keeps an endless stream from growing the buffer past it.
        if (sound.samples.size() + count > kMaxSoundFrames * size_t(channels))
            throw fail("decodes to more than " + std::to_string(kMaxSoundFrames) + " frames");
        size_t start = sound.samples.size();
        sound.samples.resize(start + count);
        std::memcpy(sound.samples.data() + start, chunk.data(), count * 2);
    }
    // A stream that opens but yields nothing, for example only gaps, is an error rather than an
    // empty sound.
    if (sound.samples.empty()) throw fail("damaged Ogg Vorbis stream (no audio decoded)");
    return sound;
}

} // namespace rt
