/*
 * Plays generated tones through voices and checks the result, either by reading back the wave file
 * a device wrote or by asking the voice for its state and time. Time moves through device.advance
 * in fixed steps, so results don't depend on how fast the machine runs. A voice plays on the
 * current device, and one explicit device may be open at a time, which is why devices live in
 * narrow scopes. A wave file is read after its device has closed or been flushed.
 */
#include "audio/audio_test_util.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_voice.h"
#include "platform/log/log.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace rt {
namespace {

// One game frame in seconds at 60 frames per second.
constexpr double kFrame = 1.0 / 60.0;

// The tone has amplitude 0.5, so its peak is about 16383 and its rms about 11585 before any gain.
std::shared_ptr<AudioClip> toneClip(double seconds, double hz = 440, int channels = 1) {
    return std::make_shared<AudioClip>("tone", test::tone(seconds, hz, channels));
}

// Plays until the voice stops (bounded), then closes the output and reads the file back.
PcmSound playToWave(const std::string& path, AudioVoice& voice, int maxFrames = 600) {
    {
        // Opened before play(), because play() without a device opens the null output instead and
        // nothing would reach the file. The scope closes the device before the file is read.
        AudioDevice device(AudioOutput::waveFile(path));
        voice.play();
        // The default limit of 600 frames is 10 seconds, so a voice that never stops fails a test
        // instead of hanging it.
        for (int i = 0; i < maxFrames && voice.isPlaying(); ++i) device.advance(kFrame);
        device.advance(0.1);  // a little silence after the end
    }
    return decodeWav(readFileBytes(path), path);
}

TEST(AudioOutput, WaveFileHearsTheClipAndPitchChangesItsLength) {
    test::TempDir dir;
    struct Case {
        float pitch;
        double seconds;
        double hz;
    };
    // Pitch is playback speed: at 2 the 0.5 s clip lasts 0.25 s and 440 Hz becomes 880 Hz, at 0.5
    // it lasts 1 s at 220 Hz.
    for (Case c : {Case{1.0f, 0.5, 440}, Case{2.0f, 0.25, 880}, Case{0.5f, 1.0, 220}}) {
        AudioVoice voice;
        voice.setClip(toneClip(0.5));
        voice.setPitch(c.pitch);
        PcmSound out = playToWave(dir.file("pitch.wav"), voice);
        auto a = test::analyse(out);
        EXPECT_EQ(out.channels, 2);
        // The rms also averages in the silent tail, so the bound is far below the tone's own
        // level.
        EXPECT_GT(a.rms, 3000) << "pitch " << c.pitch << " is silent";
        EXPECT_NEAR(a.audibleSeconds, c.seconds, 0.01) << "pitch " << c.pitch;
        EXPECT_NEAR(a.frequency, c.hz, c.hz * 0.03) << "pitch " << c.pitch;
        EXPECT_FALSE(voice.isPlaying());
    }
}

TEST(AudioOutput, UnopenableDeviceFallsBackToNullWithOneWarning) {
    LogCapture log;
    AudioDevice device(AudioOutput::system("no such audio device"));
    EXPECT_EQ(device.kind(), AudioOutputKind::Null);
    EXPECT_TRUE(device.fellBack());
    // An ASSERT, since the next line indexes the first warning.
    ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log.texts(LogLevel::Warning)[0], "[AudioDevice] could not open audio device 'no such audio device'; using the null output");
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());

    // The game plays on: the source plays and finishes on the game clock.
    AudioVoice voice;
    voice.setClip(toneClip(0.2));
    voice.play();
    EXPECT_TRUE(voice.isPlaying());
    // Six frames are 0.1 s, half the clip. The twelve below bring the total to 0.3 s, past its 0.2
    // s.
    for (int i = 0; i < 6; ++i) device.advance(kFrame);
    EXPECT_TRUE(voice.isPlaying());
    for (int i = 0; i < 12; ++i) device.advance(kFrame);
    EXPECT_FALSE(voice.isPlaying());
    // Playing on the fallback must not repeat the warning.
    EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
}

TEST(AudioOutput, PauseHoldsThePlaybackPositionAndLoopKeepsPlaying) {
    AudioDevice device(AudioOutput::null());
    AudioVoice voice;
    voice.setClip(toneClip(0.5));
    voice.play();
    device.advance(0.1);
    voice.pause();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(voice.isPaused());
    float held = voice.time();
    // Twice the clip's length, so a clock that ran on during the pause would show up in the held
    // position.
    device.advance(1.0);
    EXPECT_FLOAT_EQ(voice.time(), held);
    EXPECT_NEAR(held, 0.1, 0.02);
    voice.unPause();
    EXPECT_TRUE(voice.isPlaying());
    // 0.1 s before the pause plus 0.45 s now is 0.55 s, just past the 0.5 s clip. A restart from
    // zero would still be playing here.
    device.advance(0.45);
    EXPECT_FALSE(voice.isPlaying());

    voice.setLoop(true);
    voice.play();
    // Four times the clip's length; without the loop flag the voice would have ended.
    device.advance(2.0);
    EXPECT_TRUE(voice.isPlaying());
    voice.stop();
    EXPECT_FALSE(voice.isPlaying());
}

TEST(AudioOutput, MixingHappensOnlyWhereSomeoneListensAndSomethingPlays) {
    auto clip = toneClip(0.2);
    {
        // The null output keeps each voice's clock without mixing a sample.
        AudioDevice device(AudioOutput::null());
        AudioVoice voice;
        voice.setClip(clip);
        voice.setPitch(2.0f);
        voice.play();
        for (int i = 0; i < 5; ++i) device.advance(kFrame);
        // Five frames at double speed move the clip by ten frames, 0.167 s of its 0.2 s. Two more
        // make 0.233 s and end it.
        EXPECT_NEAR(voice.time(), 10 * kFrame, 1e-4);
        EXPECT_TRUE(voice.isPlaying());
        for (int i = 0; i < 2; ++i) device.advance(kFrame);  // 0.1 s at double speed is the whole clip
        EXPECT_FALSE(voice.isPlaying());
        EXPECT_EQ(device.mixedFrames(), 0u);
    }
    // The null device is gone by now; opening the next one while it still existed would throw.
    test::TempDir dir;
    std::string path = dir.file("idle.wav");
    {
        // The wave file mixes only while the voice plays; before and after it is exact silence.
        AudioDevice device(AudioOutput::waveFile(path));
        AudioVoice voice;
        voice.setClip(clip);
        // Half a second of idle time, which must land in the file as silence without being mixed.
        for (int i = 0; i < 30; ++i) device.advance(kFrame);
        EXPECT_EQ(device.mixedFrames(), 0u);
        voice.play();
        for (int i = 0; i < 60; ++i) device.advance(kFrame);
        EXPECT_GT(device.mixedFrames(), 0u);
        // The clip lasts 0.2 s, so 0.3 s leaves room for whole mixing blocks while staying far
        // below the 1.5 s written.
        EXPECT_LT(device.mixedFrames(), static_cast<uint64_t>(0.3 * device.sampleRate()));
    }
    PcmSound out = decodeWav(readFileBytes(path), path);
    // 30 + 60 frames at 60 per second are 1.5 s, or 66150 sample frames.
    EXPECT_EQ(out.frames(), static_cast<size_t>(1.5 * 44100));
    // The index counts interleaved stereo samples, so halving it gives the frame: the sound must
    // start at frame 22050, exactly where play() was called.
    size_t loud = std::find_if(out.samples.begin(), out.samples.end(), [](int16_t v) { return v != 0; }) - out.samples.begin();
    EXPECT_EQ(loud / 2, static_cast<size_t>(0.5 * 44100));
    EXPECT_NEAR(test::analyse(out).audibleSeconds, 0.2, 0.01);
}

TEST(AudioOutput, VoicesSurviveTheirDeviceAndReattach) {
    // Declared outside the scope so that it outlives the first device. Closing that device stops
    // the voice, and the next play() attaches it to whichever device is current.
    AudioVoice voice;
    voice.setClip(toneClip(0.3));
    {
        AudioDevice first(AudioOutput::null());
        voice.play();
        EXPECT_TRUE(voice.isPlaying());
        EXPECT_EQ(first.voiceCount(), 1u);
    }
    EXPECT_FALSE(voice.isPlaying());
    AudioDevice second(AudioOutput::null());
    voice.play();
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(second.voiceCount(), 1u);
}

TEST(AudioOutput, MixerParametersScaleTheOutput) {
    test::TempDir dir;
    auto mixer = AudioMixer::createDefault();
    auto sfx = mixer->findMatchingGroups("Master/SFX").at(0);
    // Renders a new voice at the given levels and returns the peak. The mixer keeps its values
    // between calls, so both parameters are set each time.
    auto peakAt = [&](float masterDb, float sfxDb) {
        mixer->setFloat("MasterVolume", masterDb);
        mixer->setFloat("SFXVolume", sfxDb);
        AudioVoice voice;
        voice.setClip(toneClip(0.2));
        voice.setOutputAudioMixerGroup(sfx);
        return test::analyse(playToWave(dir.file("mix.wav"), voice)).peak;
    };
    double full = peakAt(0, 0);
    EXPECT_GT(full, 5000);
    // Dividing by the full-level peak cancels any fixed attenuation in the output. -6.0206 dB
    // halves the amplitude, whether set on one group or split in two halves of -3.0103 dB along
    // the path.
    EXPECT_NEAR(peakAt(-6.0206f, 0) / full, 0.5, 0.02);
    EXPECT_NEAR(peakAt(-3.0103f, -3.0103f) / full, 0.5, 0.02);
    EXPECT_LE(peakAt(0, -80), 2);  // OpenAL dithers 16-bit output by a step or so
}

TEST(AudioOutput, SpatialSoundsComeFromTheirSide) {
    test::TempDir dir;
    struct Case {
        float blend;
        Vector3 position;
        int louder;  // -1 left, 0 even, 1 right
    };
    // With blend 1 the position decides the side. With blend 0 the same position must have no
    // effect, so both channels come out equal.
    for (Case c : {Case{1, {5, 0, 0}, 1}, Case{1, {-5, 0, 0}, -1}, Case{0, {5, 0, 0}, 0}}) {
        AudioVoice voice;
        voice.setClip(toneClip(0.2));
        voice.setSpatialBlend(c.blend);
        voice.setPosition(c.position);
        auto a = test::analyse(playToWave(dir.file("side.wav"), voice));
        if (c.louder == 0) {
            EXPECT_NEAR(a.rmsLeft, a.rmsRight, 1.0);
        } else if (c.louder > 0) {
            EXPECT_GT(a.rmsRight, 1.5 * a.rmsLeft);
        } else {
            EXPECT_GT(a.rmsLeft, 1.5 * a.rmsRight);
        }
    }
}

TEST(AudioOutput, ListenerTurningMovesTheSound) {
    test::TempDir dir;
    AudioVoice voice;
    voice.setClip(toneClip(0.2));
    voice.setSpatialBlend(1);
    voice.setPosition({0, 0, 5});  // ahead of a listener looking down +z
    // Opened here and not through playToWave, because the listener has to be set on the device
    // before the voice plays.
    AudioDevice device(AudioOutput::waveFile(dir.file("turn.wav")));
    // Turned 90 degrees to the left (yaw -90), the sound ahead is now on the right.
    device.setListener({0, 0, 0}, Quaternion::euler(0, -90, 0));
    voice.play();
    for (int i = 0; i < 30 && voice.isPlaying(); ++i) device.advance(kFrame);
    // The device is still open, so its output must be flushed before the file can be read back.
    device.flush();
    auto a = test::analyse(decodeWav(readFileBytes(dir.file("turn.wav")), "turn.wav"));
    EXPECT_GT(a.rmsRight, 1.5 * a.rmsLeft);
}

TEST(AudioOutput, PlayWithoutClipOrDeviceIsQuiet) {
    AudioVoice voice;
    voice.play();
    EXPECT_FALSE(voice.isPlaying());
    // A play() without a clip must not open a device. This also relies on earlier tests having
    // closed theirs.
    EXPECT_EQ(AudioDevice::current(), nullptr);
    // With a clip and no device, the first play opens the null output for it.
    voice.setClip(toneClip(0.1));
    voice.play();
    ASSERT_NE(AudioDevice::current(), nullptr);
    EXPECT_EQ(AudioDevice::current()->kind(), AudioOutputKind::Null);
    EXPECT_TRUE(voice.isPlaying());
    // No variable owns the implicitly opened output, so it is closed by this call and not by a
    // scope.
    AudioDevice::closeImplicit();
    EXPECT_EQ(AudioDevice::current(), nullptr);
}

TEST(AudioOutput, BadSettingsThrow) {
    AudioVoice voice;
    EXPECT_THROW(voice.setDistances(0, 10), std::invalid_argument);
    EXPECT_THROW(voice.setPitch(NAN), std::invalid_argument);
    // Out-of-range volume is clamped to 1, unlike the distance and pitch above, which are
    // rejected.
    voice.setVolume(3);
    EXPECT_EQ(voice.volume(), 1.0f);
    EXPECT_THROW(AudioDevice{AudioOutput::waveFile("")}, std::invalid_argument);
    EXPECT_THROW(AudioDevice{AudioOutput::waveFile("/no/such/folder/x.wav")}, std::runtime_error);
    // The failed constructions above must leave no device registered, or this one would throw the
    // logic_error expected from the next.
    AudioDevice open(AudioOutput::null());
    EXPECT_THROW(AudioDevice{AudioOutput::null()}, std::logic_error);
}

} // namespace
} // namespace rt
