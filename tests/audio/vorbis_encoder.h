// Encodes a test tone as Ogg Vorbis with the machine's libvorbisenc, loaded at
// run time so the project needs neither its headers nor a committed .ogg file.
// encodeOgg returns an empty vector when the libraries are not installed.
#pragma once
#include "platform/audio/sound_file.h"
#include <cstdint>
#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <vector>

namespace rt::test {

namespace vorbis_abi {
// The two public structs whose fields we read; the rest are opaque to us.
struct OggPacket {
    // The fields are read straight out of memory that the library fills, so their order and types
    // must match the library's own struct exactly. A field added, dropped or retyped here would
    // shift the ones after it.
    unsigned char* packet;
    long bytes;
    long b_o_s;
    long e_o_s;
    int64_t granulepos;
    int64_t packetno;
};
struct OggPage {
    unsigned char* header;
    long header_len;
    unsigned char* body;
    long body_len;
};
// Raw storage for library structs whose layout is not declared here. The library builds its own
// struct inside the block, so the size must be at least that of the largest one, and the alignment
// must suit its members. make_unique starts it zeroed.
struct alignas(16) Opaque {
    unsigned char bytes[16384];
};
} // namespace vorbis_abi

// Takes interleaved 16-bit samples and returns the whole Ogg stream in memory. The result is also
// empty when a needed function is absent or the encoder refuses the format. A sound with no frames
// skips the sample loop but still gets its header pages.
inline std::vector<uint8_t> encodeOgg(const PcmSound& sound, float quality = 0.4f) {
    using namespace vorbis_abi;
    // RTLD_GLOBAL lets libraries loaded later resolve their symbols against those loaded earlier,
    // hence the order ogg, vorbis, vorbisenc.
    void* ogg = dlopen("libogg.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* vorbis = dlopen("libvorbis.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* enc = dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!ogg || !vorbis || !enc) return {};
    auto sym = [](void* lib, const char* name) { return dlsym(lib, name); };
// One name serves as both the local function pointer and the symbol looked up, through #name. The
// signature is cast unchecked, so it must agree with the C prototype. A symbol that is not found
// ends the function before any encoder state exists.
#define JR_FN(lib, name, sig) auto name = reinterpret_cast<sig>(sym(lib, #name)); if (!name) return {};
    JR_FN(vorbis, vorbis_info_init, void (*)(void*))
    JR_FN(vorbis, vorbis_info_clear, void (*)(void*))
    JR_FN(enc, vorbis_encode_init_vbr, int (*)(void*, long, long, float))
    JR_FN(vorbis, vorbis_comment_init, void (*)(void*))
    JR_FN(vorbis, vorbis_comment_clear, void (*)(void*))
    JR_FN(vorbis, vorbis_analysis_init, int (*)(void*, void*))
    JR_FN(vorbis, vorbis_block_init, int (*)(void*, void*))
    JR_FN(vorbis, vorbis_analysis_headerout, int (*)(void*, void*, OggPacket*, OggPacket*, OggPacket*))
    JR_FN(vorbis, vorbis_analysis_buffer, float** (*)(void*, int))
    JR_FN(vorbis, vorbis_analysis_wrote, int (*)(void*, int))
    JR_FN(vorbis, vorbis_analysis_blockout, int (*)(void*, void*))
    JR_FN(vorbis, vorbis_analysis, int (*)(void*, OggPacket*))
    JR_FN(vorbis, vorbis_bitrate_addblock, int (*)(void*))
    JR_FN(vorbis, vorbis_bitrate_flushpacket, int (*)(void*, OggPacket*))
    JR_FN(vorbis, vorbis_block_clear, int (*)(void*))
    JR_FN(vorbis, vorbis_dsp_clear, void (*)(void*))
    JR_FN(ogg, ogg_stream_init, int (*)(void*, int))
    JR_FN(ogg, ogg_stream_clear, int (*)(void*))
    JR_FN(ogg, ogg_stream_packetin, int (*)(void*, OggPacket*))
    JR_FN(ogg, ogg_stream_pageout, int (*)(void*, OggPage*))
    JR_FN(ogg, ogg_stream_flush, int (*)(void*, OggPage*))
#undef JR_FN
    auto vi = std::make_unique<Opaque>(), vc = std::make_unique<Opaque>(), vd = std::make_unique<Opaque>(),
         vb = std::make_unique<Opaque>(), os = std::make_unique<Opaque>();
    std::vector<uint8_t> out;
    // A page points into memory owned by the stream, so header and body are copied out before the
    // next call on the stream can reuse it.
    auto emit = [&](const OggPage& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info_init(vi.get());
    // Nonzero means the encoder has no mode for this mix of channels, rate and quality.
    if (vorbis_encode_init_vbr(vi.get(), sound.channels, sound.sampleRate, quality) != 0) return {};
    vorbis_comment_init(vc.get());
    // Each step builds on the one before: the analysis state needs the configured info, and the
    // block needs the analysis state.
    vorbis_analysis_init(vd.get(), vi.get());
    vorbis_block_init(vd.get(), vb.get());
    ogg_stream_init(os.get(), 1234);
    OggPacket header{}, comments{}, code{};
    // A Vorbis stream must begin with these three packets in this order. Flushing afterwards,
    // rather than waiting for full pages, makes the audio start on a new page, as the Ogg mapping
    // requires.
    vorbis_analysis_headerout(vd.get(), vc.get(), &header, &comments, &code);
    ogg_stream_packetin(os.get(), &header);
    ogg_stream_packetin(os.get(), &comments);
    ogg_stream_packetin(os.get(), &code);
    OggPage page{};
    while (ogg_stream_flush(os.get(), &page)) emit(page);

    // Encodes each block that is ready. The packet argument of vorbis_analysis is null because
    // packets come out through the bitrate calls instead. pageout yields only pages that are full,
    // so a remainder may stay in the stream until the final flush.
    auto drain = [&] {
        OggPacket packet{};
        while (vorbis_analysis_blockout(vd.get(), vb.get()) == 1) {
            vorbis_analysis(vb.get(), nullptr);
            vorbis_bitrate_addblock(vb.get());
            while (vorbis_bitrate_flushpacket(vd.get(), &packet)) {
                ogg_stream_packetin(os.get(), &packet);
                while (ogg_stream_pageout(os.get(), &page)) emit(page);
            }
        }
    };
    size_t frames = sound.frames();
    // Feeds at most 1024 frames a time: 2500 frames go in as 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += 1024) {
        int n = static_cast<int>(std::min<size_t>(1024, frames - at));
        float** buffer = vorbis_analysis_buffer(vd.get(), n);
        // Splits interleaved samples into one float array per channel. In stereo, at = 1024, i =
        // 2, c = 1 reads sample 1026 * 2 + 1 = 2053. Dividing by 32768 maps -32768 to -1.0 and
        // keeps 32767 just below 1.0.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < sound.channels; ++c)
                buffer[c][i] = sound.samples[(at + i) * sound.channels + c] / 32768.0f;
        vorbis_analysis_wrote(vd.get(), n);
        drain();
    }
    // Writing zero frames declares the end of the input, which lets the encoder release its last
    // blocks and mark the final packet. Without it the tail of the sound would be missing.
    vorbis_analysis_wrote(vd.get(), 0);
    drain();
    while (ogg_stream_flush(os.get(), &page)) emit(page);

    // Torn down in reverse of the setup: the block goes before the analysis state it belongs to,
    // and the info goes last because that state refers to it.
    ogg_stream_clear(os.get());
    vorbis_block_clear(vb.get());
    vorbis_dsp_clear(vd.get());
    vorbis_comment_clear(vc.get());
    vorbis_info_clear(vi.get());
    return out;
}

} // namespace rt::test
