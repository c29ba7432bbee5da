/*
 * Checks decoding of WAV and Ogg Vorbis bytes, then the loading of clips by resource path. WAV
 * cases start from encodeWav output and patch single header bytes, so the offsets used here depend
 * on its 44-byte header: a 16-byte "fmt " chunk followed directly by "data". Ogg cases need an
 * encoder library and are skipped without one. The clip tests write files into a temporary asset
 * folder and look at names, identity and reuse.
 */
#include "audio/audio_test_util.h"
#include "audio/vorbis_encoder.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_file.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>

namespace rt {
namespace {

using test::tone;

// Builds an 8-bit mono file, a format encodeWav doesn't write. Encoding a sound without samples
// yields the bare header, whose fields are then changed before the samples are appended.
std::vector<uint8_t> wav8Mono(std::vector<uint8_t> samples, uint32_t rate = 8000) {
    PcmSound header;
    header.channels = 1;
    header.sampleRate = static_cast<int>(rate);
    auto bytes = encodeWav(header);  // 16-bit header, then patched to 8-bit
    bytes[32] = 1;                   // block align
    bytes[34] = 8;                   // bits per sample
    // One channel of one byte per sample, so bytes per second equal the sample rate.
    uint32_t byteRate = rate;
    std::memcpy(&bytes[28], &byteRate, 4);
    uint32_t n = static_cast<uint32_t>(samples.size());
    std::memcpy(&bytes[40], &n, 4);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    // RIFF chunks are padded to an even length, and the pad is not counted in the size. Three
    // samples keep size 3 but take four bytes.
    if (n & 1) bytes.push_back(0);
    return bytes;
}

// 16-bit PCM is lossless, so the samples must match exactly.
TEST(SoundFile, WavRoundTripKeepsSamplesAndFormat) {
    PcmSound stereo = tone(0.01, 1000, 2, 22050);
    PcmSound back = decodeWav(encodeWav(stereo), "t.wav");
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 22050);
    EXPECT_EQ(back.samples, stereo.samples);
}

// 8-bit WAV samples are unsigned with silence at 128, and widen as (v - 128) * 256: 0 becomes
// -32768, 128 becomes 0 and 255 becomes 32512.
TEST(SoundFile, EightBitSamplesAreCentredAndWidened) {
    PcmSound s = decodeWav(wav8Mono({0, 128, 255}), "8bit.wav");
    ASSERT_EQ(s.samples.size(), 3u);
    EXPECT_EQ(s.samples[0], -32768);
    EXPECT_EQ(s.samples[1], 0);
    EXPECT_EQ(s.samples[2], 127 * 256);
    EXPECT_EQ(s.sampleRate, 8000);
}

TEST(SoundFile, UnknownChunksAreSkipped) {
    auto bytes = encodeWav(tone(0.001, 500));
    // Insert an odd-sized "LIST" chunk (padded) between "fmt " and "data".
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is the 12-byte RIFF header plus the 24-byte "fmt " chunk. A decoder that skipped 3
    // bytes without the pad would read the next chunk name one byte early.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    EXPECT_EQ(decodeWav(bytes, "list.wav").samples, tone(0.001, 500).samples);
}

// One way to break a good file: damage edits the encoded bytes in place, and message is a part of
// the error it must cause.
struct BadWav {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
};

TEST(SoundFile, DamagedWavFilesNameTheFault) {
    // Offsets 20, 22 and 34 hold format tag, channel count and bits per sample. Offset 40 starts
    // the data size: two 0xFF bytes claim 65535 bytes where 88 exist. Cutting at 36 leaves no
    // chunk after "fmt ", and 10 bytes are less than the RIFF header itself.
    const BadWav cases[] = {
        {"not riff", [](auto& b) { b[0] = 'X'; }, "not a RIFF/WAVE file"},
        {"float format", [](auto& b) { b[20] = 3; }, "unsupported format tag 3"},
        {"three channels", [](auto& b) { b[22] = 3; }, "unsupported channel count 3"},
        {"24-bit", [](auto& b) { b[34] = 24; }, "unsupported sample size 24 bits"},
        {"data past end", [](auto& b) { b[40] = 0xFF; b[41] = 0xFF; }, "chunk 'data' runs past the end"},
        {"no data", [](auto& b) { b.resize(36); }, "no 'data' chunk"},
        {"too short", [](auto& b) { b.resize(10); }, "not a RIFF/WAVE file"},
    };
    for (const auto& c : cases) {
        // Encoded anew for each case, so one case's damage doesn't carry over to the next.
        auto bytes = encodeWav(tone(0.001, 500));
        c.damage(bytes);
        try {
            decodeWav(bytes, "broken.wav");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SoundFileError& e) {
            EXPECT_NE(std::string(e.what()).find("'broken.wav'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(SoundFile, OggVorbisDecodesToTheEncodedTone) {
    PcmSound source = tone(0.25, 440, 1, 44100);
    auto ogg = test::encodeOgg(source);
    // An empty result means there is no encoder, which says nothing about the decoder, so the test
    // is skipped and not failed.
    if (ogg.empty()) GTEST_SKIP() << "no Vorbis encoder library on this machine";
    PcmSound decoded = decodeSound(ogg, "tone.ogg");
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_NEAR(decoded.seconds(), 0.25, 0.01);
    // Vorbis is lossy, so pitch and loudness are compared within limits instead of sample by
    // sample.
    auto a = test::analyse(decoded);
    EXPECT_NEAR(a.frequency, 440, 10);
    EXPECT_NEAR(a.rms, test::analyse(source).rms, 0.1 * test::analyse(source).rms);
}

TEST(SoundFile, DamagedOggIsAnError) {
    // Starts with the Ogg signature but ends inside the first page header, which needs 27 bytes.
    std::vector<uint8_t> bytes = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_THROW(decodeSound(bytes, "bad.ogg"), SoundFileError);
    EXPECT_THROW(decodeSound(std::vector<uint8_t>{'I', 'D', '3', 0}, "song.mp3"), SoundFileError);
    // Two damaged header pages: the former decoder freed pointers it never set.
    const char* hex =
        "4f67675300020000000000000000000000000000000000000000011e01766f726269730000000001001f0000000000000000000000"
        "00000099014f676753000000000000000000000000000000000000000000000b440000000000000000000003766f72626973000000"
        "0000000020000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000";
    std::vector<uint8_t> pages;
    // Turns two hex digits into one byte. Checking p[1] as well stops the loop before it could
    // step past the terminator.
    for (const char* p = hex; p[0] && p[1]; p += 2) pages.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    // Guards the hex text against accidental edits: 326 digits make 163 bytes.
    ASSERT_EQ(pages.size(), 163u);
    try {
        decodeSound(pages, "damaged.ogg");
        ADD_FAILURE() << "damaged.ogg decoded";
    } catch (const SoundFileError& e) {
        EXPECT_NE(std::string(e.what()).find("'damaged.ogg'"), std::string::npos) << e.what();
    }
}

// Resource paths resolve under JR_ASSET_DIR, .wav before .ogg, and load once while shared.
class ClipLoading : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("JR_ASSET_DIR");
        // Copied before setenv, which may invalidate the pointer from getenv.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("JR_ASSET_DIR", dir_.path().c_str(), 1);
        std::filesystem::create_directories(dir_.path() / "sounds");
    }
    void TearDown() override {
        if (saved_) setenv("JR_ASSET_DIR", saved_->c_str(), 1);
        else unsetenv("JR_ASSET_DIR");
    }
    test::TempDir dir_;
    std::optional<std::string> saved_;
};

TEST_F(ClipLoading, LoadsByResourcePath) {
    writeWav(dir_.file("sounds/click.wav"), tone(0.1, 800, 1, 22050));
    auto clip = AudioClip::load("sounds/click");
    EXPECT_EQ(clip->name(), "click");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->samples(), 2205u);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-4f);
    // Compares pointers: while clip is held, a second load must return the same object and not an
    // equal copy.
    EXPECT_EQ(AudioClip::load("sounds/click"), clip);
}

// A clip nobody holds any more is kept for its next load (no decoding again),
// unless its file changed meanwhile.
TEST_F(ClipLoading, ReleasedClipsAreKeptUntilTheirFileChanges) {
    writeWav(dir_.file("sounds/loop.wav"), tone(0.1, 800, 1, 22050));
    // The temporary clip is released at the end of this statement. An equal id on the next load
    // shows it was kept and not decoded again.
    uint64_t first = AudioClip::load("sounds/loop")->id();
    EXPECT_EQ(AudioClip::load("sounds/loop")->id(), first);
    // Twice the length, so the new content shows in the sample count: 0.2 s at 22050 Hz is 4410.
    writeWav(dir_.file("sounds/loop.wav"), tone(0.2, 800, 1, 22050));
    auto changed = AudioClip::load("sounds/loop");
    EXPECT_NE(changed->id(), first);
    EXPECT_EQ(changed->samples(), 4410u);
}

TEST_F(ClipLoading, LoadsOggByResourcePath) {
    auto ogg = test::encodeOgg(tone(0.2, 300, 2, 44100));
    if (ogg.empty()) GTEST_SKIP() << "no Vorbis encoder library on this machine";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir_.file("sounds/theme.ogg"), std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    auto clip = AudioClip::load("sounds/theme");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->length(), 0.2f, 0.01f);
}

TEST_F(ClipLoading, MissingAndDamagedClips) {
    // tryLoad returns null for a missing file alone. A file that exists but can't be decoded still
    // throws, as the last check shows, so damage isn't mistaken for absence.
    EXPECT_EQ(AudioClip::tryLoad("sounds/none"), nullptr);
    try {
        AudioClip::load("sounds/none");
        FAIL();
    } catch (const SoundFileError& e) {
        EXPECT_NE(std::string(e.what()).find("sounds/none.wav or .ogg"), std::string::npos) << e.what();
    }
    std::ofstream(dir_.file("sounds/broken.wav")) << "RIFF junk";
    EXPECT_THROW(AudioClip::tryLoad("sounds/broken"), SoundFileError);
}

} // namespace
} // namespace rt
