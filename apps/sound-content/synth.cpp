/*
 * Supplies the building blocks for synthesised sound: noise, periodic waves, envelopes,
 * whole-buffer edits and two file writers. Waves take a phase in turns and envelopes a time in
 * seconds, and both return a factor, so a caller multiplies them sample by sample into a Buffer.
 * Buffers hold interleaved floats at kRate, and the edits change them in place. The writers take a
 * finished Buffer and encode it as Ogg Vorbis or 16-bit WAV.
 */
#include "synth.h"
#include "platform/audio/sound_file.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

namespace soundgen {

// Each call advances state_, so a seed fixes the whole sequence. The state must not be zero,
// because the shifts and xors would then give zero forever.
float Noise::next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the 32-bit state onto -1 to 1; a state of 2147483648 gives 0.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

float sine(double p) { return static_cast<float>(std::sin(2.0 * M_PI * p)); }
// Starts at -1, crosses 0 at a quarter turn and peaks at 1 at half a turn. Using floor also wraps
// negative phases: -0.25 becomes 0.75.
float triangle(double p) {
    double f = p - std::floor(p);
    return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
}
// Dividing by tanh(4) brings the flattened peaks back to exactly 1.
float softSquare(double p) { return static_cast<float>(std::tanh(4.0 * std::sin(2.0 * M_PI * p)) / std::tanh(4.0)); }

// 6.907755 is ln 1000, so the level reaches 0.001, or -60 dB, at t = t60.
float decay(double t, double t60) { return t < 0 ? 0.0f : static_cast<float>(std::exp(-6.907755 * t / t60)); }
// The decay is timed from the end of the attack, where it equals 1, so the two parts join without
// a step. An attack of 0 skips the division.
float envelope(double t, double attack, double t60) {
    if (t < 0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return decay(t - attack, t60);
}

// The offset counts frames, not samples: 50 frames mixed at 100 into a stereo buffer need 300
// samples. The destination grows with silence if it is shorter.
void mixInto(Buffer& dst, const Buffer& src, size_t at, float gain) {
    size_t need = (at + src.frames()) * static_cast<size_t>(dst.channels);
    if (dst.samples.size() < need) dst.samples.resize(need, 0.0f);
    for (size_t f = 0; f < src.frames(); ++f)
        for (int c = 0; c < dst.channels; ++c) {
            // Channels the source lacks repeat its last one, so a mono sound reaches both sides of
            // a stereo buffer.
            float v = src.samples[f * src.channels + std::min(c, src.channels - 1)];
            dst.samples[(at + f) * dst.channels + c] += v * gain;
        }
}

void normalize(Buffer& b, float peak) {
    float top = 0;
    for (float s : b.samples) top = std::max(top, std::fabs(s));
    // Silence has no peak to scale and would divide by zero.
    if (top <= 0) return;
    for (float& s : b.samples) s *= peak / top;
}

void fadeEdges(Buffer& b, double seconds) {
    // Capping at half the length keeps the two ramps from overlapping in a short buffer.
    size_t n = std::min(b.frames() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        for (int c = 0; c < b.channels; ++c) {
            b.samples[i * b.channels + c] *= g;
            b.samples[(b.frames() - 1 - i) * b.channels + c] *= g;
        }
    }
}

void writeOgg(const std::string& path, const Buffer& b, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, b.channels, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("sound-content: libvorbisenc refused the settings for " + path);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "jelly-race sound-content");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4A52);  // a fixed serial keeps the bytes the same every run

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("sound-content: cannot write " + path);
    ogg_page og;
    ogg_packet op;
    // Without flush, pages come out only once libogg has gathered enough data; with it, whatever
    // is pending is forced out.
    auto writePages = [&](bool flush) {
        while ((flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) != 0) {
            std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), out);
            std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), out);
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis requires audio to begin on a fresh page, hence the flush after the three headers.
    writePages(true);

    constexpr size_t kChunk = 1024;
    size_t frames = b.frames();
    // The loop runs one extra pass with n = 0, which tells the encoder the stream has ended. For
    // 2500 frames the passes are 1024, 1024, 452 and 0; the break comes after the last blocks are
    // drained.
    for (size_t pos = 0;; pos += kChunk) {
        size_t n = pos < frames ? std::min(kChunk, frames - pos) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < b.channels; ++c) buffer[c][i] = b.samples[(pos + i) * b.channels + c];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                writePages(false);
            }
        }
        if (n == 0) break;
    }
    writePages(true);
    bool ok = std::fclose(out) == 0;
    // Torn down in reverse order of setup; vi goes last because the encoder state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!ok) throw std::runtime_error("sound-content: write failed for " + path);
}

void writeWavFile(const std::string& path, const Buffer& b) {
    rt::PcmSound pcm;
    pcm.channels = b.channels;
    pcm.sampleRate = kRate;
    pcm.samples.reserve(b.samples.size());
    // Clamping comes first because 1.2 would scale to 39320, which does not fit in 16 bits.
    for (float s : b.samples) pcm.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    rt::writeWav(path, pcm);
}

} // namespace soundgen
