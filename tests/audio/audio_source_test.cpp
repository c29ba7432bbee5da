/*
 * Plays and inspects audio sources against a private asset folder that holds a half-second tone
 * and a copy of the shipped mixer. The fixture points JR_ASSET_DIR at that folder before it
 * creates a fixed-step runtime, so ticks stand for exact time. Tests that need sound open a device
 * themselves: a wave file when the samples matter, the null output when the state is enough.
 * Teardown ends the runtime first, then the device, then restores the environment.
 */
#include "audio/audio_test_util.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>

namespace rt {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("JR_ASSET_DIR");
        // Copied before setenv, which may invalidate the pointer from getenv. The optional keeps
        // an unset variable apart from an empty one, so teardown can restore either.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("JR_ASSET_DIR", dir_.path().c_str(), 1);
        std::filesystem::create_directories(dir_.path() / "sounds");
        std::filesystem::create_directories(dir_.path() / "audio");
        writeWav(dir_.file("sounds/beep.wav"), test::tone(0.5, 440));
        std::filesystem::copy_file(JR_SOURCE_DIR "/assets/audio/main_mixer.json", dir_.file("audio/main_mixer.json"));
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        // The runtime goes before the device, so the sources are torn down while the device they
        // play on still exists.
        Runtime::shutdown();
        device_.reset();
        if (saved_) setenv("JR_ASSET_DIR", saved_->c_str(), 1);
        else unsetenv("JR_ASSET_DIR");
    }
    void open(AudioOutput output) { device_ = std::make_unique<AudioDevice>(output); }
    // Feeds the JSON through the component's own visitFields, then checks for keys that no field
    // took. Errors pass to the caller as exceptions, and the new object stays in the runtime until
    // teardown.
    static AudioSource& sourceFrom(const char* json) {
        auto& source = GameObject::create("speaker").addComponent<AudioSource>();
        Json doc = Json::parse(json);
        FieldIO io(FieldIO::Mode::Read, doc, "AudioSource", nullptr, true);
        source.visitFields(io);
        io.checkUnknown();
        return source;
    }

    test::TempDir dir_;
    std::optional<std::string> saved_;
    std::unique_ptr<AudioDevice> device_;
};

TEST_F(AudioSourceTest, PlaysOnTheGameClockAndFinishesAfterItsLength) {
    open(AudioOutput::waveFile(dir_.file("out.wav")));
    auto& source = GameObject::create("speaker").addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    source.setClip(AudioClip::load("sounds/beep"));
    // Double pitch halves the 0.5 s clip to 0.25 s, which is 15 ticks of 1/60 s.
    source.setPitch(2);
    source.play();
    int frames = 0;
    // The cap of 600 frames turns a source that never finishes into a failed count instead of a
    // hang.
    while (source.isPlaying() && frames < 600) {
        Runtime::current().tick();
        ++frames;
    }
    EXPECT_EQ(frames, 15);  // 0.25 s at 60 frames per second
    // Destroys the device so that the wave file is closed before it is read back.
    device_.reset();
    auto a = test::analyse(decodeWav(readFileBytes(dir_.file("out.wav")), "out.wav"));
    // The audible span runs from the first to the last sample above a threshold, so silence around
    // the tone does not count.
    EXPECT_NEAR(a.audibleSeconds, 0.25, 0.01);
    EXPECT_GT(a.rms, 3000);
}

TEST_F(AudioSourceTest, DocumentFieldsDriveTheSource) {
    open(AudioOutput::null());
    // A group reference is the mixer's asset path, then '#', then the group's path inside that
    // mixer.
    auto& source = sourceFrom(R"({"_clip": "sounds/beep", "_volume": 0.5, "_pitch": 1.5, "_loop": true,
        "_spatialBlend": 1, "_outputAudioMixerGroup": "audio/main_mixer#Master/SFX", "_playOnAwake": false})");
    ASSERT_TRUE(source.clip());
    EXPECT_EQ(source.clip()->name(), "beep");
    EXPECT_FLOAT_EQ(source.volume(), 0.5f);
    EXPECT_FLOAT_EQ(source.pitch(), 1.5f);
    EXPECT_TRUE(source.loop());
    ASSERT_TRUE(source.outputAudioMixerGroup());
    EXPECT_EQ(source.outputAudioMixerGroup()->path(), "Master/SFX");
    // The group is the shipped mixer's own: its parameters reach the source.
    auto mixer = AudioMixer::load("audio/main_mixer");
    mixer->setFloat("SFXVolume", -6.0206f);
    // Source volume 0.5 times the group's gain of about 0.5 (-6.0206 dB) gives 0.25.
    EXPECT_NEAR(source.voice().effectiveGain(), 0.25, 1e-3);

    // Writing runs the same visitFields in the other direction; the clip and the group must come
    // back as the references they were read from.
    Json out = Json::object();
    FieldIO writer(FieldIO::Mode::Write, out);
    source.visitFields(writer);
    EXPECT_EQ(out["_clip"], "sounds/beep");
    EXPECT_EQ(out["_outputAudioMixerGroup"], "audio/main_mixer#Master/SFX");
    EXPECT_EQ(out["_playOnAwake"], false);
}

TEST_F(AudioSourceTest, BadDocumentValuesNameTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The cases cover a missing asset, wrong JSON types, an unknown group and a number of the
    // right type outside its range (a minimum distance of 0). An exception other than
    // DocumentError escapes the catch and fails the test.
    for (const Case& c : {Case{R"({"_clip": "sounds/missing"})", "field 'AudioSource._clip': audio clip 'sounds/missing'"},
                          Case{R"({"_clip": 3})", "field 'AudioSource._clip': expected a resource path"},
                          Case{R"({"_outputAudioMixerGroup": "audio/main_mixer#Master/Voice"})", "has no group 'Master/Voice'"},
                          Case{R"({"_volume": "loud"})", "field 'AudioSource._volume'"},
                          Case{R"({"_minDistance": 0})", "field 'AudioSource._minDistance'"}}) {
        try {
            sourceFrom(c.json);
            ADD_FAILURE() << c.json;
        } catch (const DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(AudioSourceTest, PlayOnAwakeDisableAndDestroy) {
    open(AudioOutput::null());
    auto& go = GameObject::create("speaker");
    // Inactive before the component is added, so the source starts out disabled and play() has to
    // refuse.
    go.setActive(false);
    auto& source = go.addComponent<AudioSource>();
    source.setClip(AudioClip::load("sounds/beep"));
    {
        LogCapture log;
        source.play();
        EXPECT_FALSE(source.isPlaying());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "[AudioSource] cannot play a disabled audio source on 'speaker'"));
    }
    go.setActive(true);  // plays on enable
    // Play-on-awake was never switched off here, so enabling the object is enough to start the
    // clip.
    EXPECT_TRUE(source.isPlaying());
    go.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    go.setActive(true);
    // The object is active and playing again at this point, so the zero voice count below shows
    // that destroying it released a voice in use. The checks follow a tick, which gives the
    // destruction time to take effect.
    Ref<AudioSource> ref(source);
    Runtime::current().destroy(go);
    Runtime::current().tick();
    EXPECT_FALSE(ref);
    EXPECT_EQ(device_->voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ListenerAndSpatialSourcesFollowTheirObjects) {
    open(AudioOutput::null());
    auto& ears = GameObject::create("ears");
    ears.addComponent<AudioListener>();
    ears.transform().setPosition({1, 2, 3});
    ears.transform().setRotation(Quaternion::euler(0, 90, 0));
    auto& speaker = GameObject::create("speaker");
    auto& source = speaker.addComponent<AudioSource>();
    source.setSpatialBlend(1);
    // Differs from the listener's position in each coordinate, so a mix-up of the two would show
    // after the tick that passes them on.
    speaker.transform().setPosition({4, 5, 6});
    Runtime::current().tick();
    EXPECT_EQ(AudioListener::active(), ears.getComponent<AudioListener>());
    EXPECT_EQ(device_->listenerPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(source.voice().position(), Vector3(4, 5, 6));
    AudioListener::setVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
}

} // namespace
} // namespace rt
