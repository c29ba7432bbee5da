/*
 * Runs the audio manager, sound assets, pitcher, player and music against a null audio output,
 * with time moving only when a test ticks the runtime. The fixture shares one manager and one
 * outside speaker source: the manager's own plays borrow pooled sources, while an asset played on
 * the outside source is registered with the manager but never joins the pool. Stopping a sound
 * takes effect at once, yet its entry stays in the playing list until a later tick sweeps it, so
 * many checks come in pairs around a tick. Plays are also counted by asset name in the shared run
 * state, which shows whether a call really played.
 */
#include <gtest/gtest.h>

#include "audio/audio_test_util.h"
#include "framework/audio/audio_manager.h"
#include "framework/audio/audio_player.h"
#include "framework/audio/audio_run_state.h"
#include "framework/audio/basic_audio_so.h"
#include "framework/audio/music_so.h"
#include "framework/core/listener_helpers.h"
#include "platform/audio/audio_device.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "temp_dir.h"
#include <filesystem>
#include <fstream>

using namespace TolvarLib;

namespace {

// The default length of 0.1 s is about six frames at 60 frames a second, so a short clip ends
// within a few ticks; tests that need a sound still playing ask for 2 s instead.
std::shared_ptr<rt::AudioClip> clip(const std::string& name, double seconds = 0.1) {
    return std::make_shared<rt::AudioClip>(name, rt::test::tone(seconds, 440));
}

// Sound assets outlive the runtime, as the shipped ones do (the asset cache owns
// them): the manager still stops its registered sounds while the runtime shuts down.
std::vector<std::shared_ptr<void>>& keptAssets() {
    // One list serves the whole process, and TearDown empties it after every test. Holding
    // shared_ptr<void> lets different asset types share the list, since each pointer still
    // destroys its object as the type it was made with.
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

// Clip names are the asset name plus an index, so asset("tick", 3) holds tick0, tick1 and tick2.
// Passing 0 clips gives an asset that has nothing to play.
std::shared_ptr<BasicAudioSO> asset(const std::string& name, int clips = 1, double seconds = 0.1) {
    auto a = std::make_shared<BasicAudioSO>();
    keptAssets().push_back(a);
    a->setName(name);
    for (int i = 0; i < clips; ++i) a->_clips.push_back(clip(name + std::to_string(i), seconds));
    return a;
}

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        // The device is made after the runtime and released after its shutdown, so it exists for
        // as long as any component that plays through it.
        device = std::make_unique<rt::AudioDevice>(rt::AudioOutput::null());
        data = std::make_shared<DataSO>();
        data->sound = true;
        auto& object = rt::GameObject::create("Audio");
        // The object is switched off while the manager is added and filled in, so the manager
        // wakes with its data and mixer already set. Activating it earlier would start it with
        // empty fields.
        object.setActive(false);
        manager = &object.addComponent<AudioManager>();
        manager->_dataSO = data;
        manager->_mixer = rt::AudioMixer::createDefault();
        object.setActive(true);
        // This source stands for a speaker placed in a scene. Play on awake is turned off so that
        // a test finding it playing knows that an explicit play caused it.
        external = &rt::GameObject::create("Speaker").addComponent<rt::AudioSource>();
        external->setPlayOnAwake(false);
        tick();
    }
    void TearDown() override {
        // The order matters: shutdown still stops registered sounds, which needs both the device
        // and the assets. The assets are therefore dropped last.
        rt::Runtime::shutdown();
        device.reset();
        keptAssets().clear();
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick();
    }
    // The event is sent from the speaker's side and not by calling the manager, so it has an
    // effect only while the manager is listening.
    void sendSoundState(bool on) {
        dispatchEvent(*external, Event<bool>(AudioManager::SOUND_STATE_EVENT, on));
    }

    std::unique_ptr<rt::AudioDevice> device;
    std::shared_ptr<DataSO> data;
    AudioManager* manager = nullptr;
    rt::AudioSource* external = nullptr;
};

TEST_F(AudioManagerTest, SoundOffFromTheSaveDropsPlaysWithoutLendingASource) {
    rt::Runtime::create({.fixedStep = true});
    // The saved flag has to be false before the object is activated, because this test is about
    // the state the manager starts in and not about a later event. That is why it builds its own
    // manager and leaves the fixture's alone.
    data->sound = false;
    auto& object = rt::GameObject::create("Audio");
    object.setActive(false);
    auto& off = object.addComponent<AudioManager>();
    off._dataSO = data;
    object.setActive(true);
    auto pop = asset("pop");
    off.play(pop.get(), true);
    EXPECT_EQ(off.inUseSourceCount(), 0u);
    EXPECT_TRUE(off.playingAudioElements().empty());
    EXPECT_FALSE(off.isPlaying(pop.get()));
}

TEST_F(AudioManagerTest, PooledPlaysLendSourcesAndTheSweepTakesThemBack) {
    auto pop = asset("pop");
    // The second argument chooses the spatial blend: true gives 1.0 and false gives 0.0. The
    // asset's source() follows the newest play, so each source must be read before the next play
    // replaces it.
    manager->play(pop.get(), true);
    rt::AudioSource* first = pop->source();
    manager->play(pop.get(), false);
    rt::AudioSource* second = pop->source();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->spatialBlend(), 1.0f);
    EXPECT_EQ(second->spatialBlend(), 0.0f);
    EXPECT_EQ(first->outputAudioMixerGroup(), manager->masterGroup());

    // Stopping by asset reaches only the source it is bound to now, the second one; the first
    // plays on. The stopped source returns to the pool at once, giving one available, but both
    // entries remain listed until the sweep.
    manager->stop(pop.get());
    EXPECT_EQ(pop->source(), nullptr);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(manager->availableSourceCount(), 1u);
    EXPECT_EQ(manager->playingAudioElements().size(), 2u);

    tick(20);  // the first plays out (0.1 s) and is reclaimed
    EXPECT_TRUE(manager->playingAudioElements().empty());
    // Two available sources, not three, show that the sweep did not return the second source again
    // after stop had already done so.
    EXPECT_EQ(manager->availableSourceCount(), 2u);
    EXPECT_EQ(manager->inUseSourceCount(), 0u);

    // The source returned last is lent first.
    manager->play(pop.get(), false);
    // The second source went back at the stop and the first at the later sweep, so the first is on
    // top and is lent next.
    EXPECT_EQ(pop->source(), first);
    EXPECT_EQ(AudioRunState::get().plays["pop"], 3);
}

TEST_F(AudioManagerTest, SoundOffStopsEveryRegisteredSoundAndOnRestartsNothing) {
    // Both sounds last 2 s, so finding them silent after the event cannot be put down to their
    // having run out.
    auto pop = asset("pop", 1, 2.0);
    auto hum = asset("hum", 1, 2.0);
    manager->play(pop.get(), false);
    // The pooled source is kept in its own variable because a stop can clear the asset's source().
    rt::AudioSource* pooled = pop->source();
    hum->play(external);
    hum->play(external);  // the same pair registers once
    EXPECT_EQ(manager->playingAudioElements().size(), 2u);

    sendSoundState(false);
    EXPECT_FALSE(manager->isSoundOn());
    EXPECT_FALSE(pooled->isPlaying());
    EXPECT_FALSE(external->isPlaying());
    EXPECT_EQ(manager->playingAudioElements().size(), 2u);  // until the sweep
    // Only the pooled source counts as available. The outside speaker is stopped as well, but it
    // does not belong to the pool.
    EXPECT_EQ(manager->availableSourceCount(), 1u);
    tick();
    EXPECT_TRUE(manager->playingAudioElements().empty());
    EXPECT_EQ(manager->availableSourceCount(), 1u);  // not pushed twice

    // Switching sound on again only allows new plays; the sounds that were cut off stay silent
    // until someone plays them.
    sendSoundState(true);
    EXPECT_FALSE(external->isPlaying());
    manager->play(pop.get(), false);
    EXPECT_TRUE(pop->source()->isPlaying());
}

TEST_F(AudioManagerTest, DisablingTheManagerStopsAllAudio) {
    auto hum = asset("hum", 1, 2.0);
    hum->play(external);
    manager->setEnabled(false);
    EXPECT_FALSE(external->isPlaying());
    // Disabling has already silenced everything, so this event would change only the flag. The
    // flag staying true proves that the event was not received.
    sendSoundState(false);  // no longer listening
    EXPECT_TRUE(manager->isSoundOn());
}

TEST_F(AudioManagerTest, ClipsInTurnAndPitchSteps) {
    auto a = asset("tick", 3);
    a->_usePitch = true;
    a->_pitch = RangedFloat(1.0f, 2.0f);
    std::vector<std::string> clips;
    std::vector<float> pitches;
    // Eleven plays cover ten pitch steps and the wrap. With a range of 1 to 2 each step adds 0.1,
    // so plays 0 to 9 give 1.0 to 1.9 and play 10 is back at 1.0; the top value 2.0 is not
    // reached. Clips wrap separately, after three.
    for (int i = 0; i < 11; ++i) {
        a->play(external);
        clips.push_back(external->clip()->name());
        pitches.push_back(external->pitch());
    }
    EXPECT_EQ(std::vector<std::string>(clips.begin(), clips.begin() + 4),
              (std::vector<std::string>{"tick0", "tick1", "tick2", "tick0"}));
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(pitches[i], 1.0f + 0.1f * i, 1e-5f) << i;
    EXPECT_NEAR(pitches[10], 1.0f, 1e-5f);

    // Without the reset the twelfth play would use tick2 at pitch 1.1, so getting tick0 at 1.0
    // shows that both the clip index and the pitch step were cleared.
    a->resetIndexes();
    a->play(external);
    EXPECT_EQ(external->clip()->name(), "tick0");
    EXPECT_NEAR(external->pitch(), 1.0f, 1e-5f);

    // Reading the pitch puts the bound source at the low end; writing it pins the range.
    external->setPitch(1.7f);
    EXPECT_NEAR(a->pitch(), 1.0f, 1e-5f);
    a->setPitch(1.5f);
    EXPECT_EQ(a->_pitch, RangedFloat(1.5f));
    a->play(external);
    EXPECT_NEAR(external->pitch(), 1.5f, 1e-5f);
}

TEST_F(AudioManagerTest, AnAssetWithoutClipsLogsAndPlaysNothing) {
    rt::LogCapture log;
    auto empty = asset("empty", 0);
    empty->play(external);
    EXPECT_FALSE(external->isPlaying());
    EXPECT_TRUE(log.contains(rt::LogLevel::Error, "[BasicAudioSO::play(AudioSource)] No audio clip available."));
    empty->testBatch(external);  // no batch clips: falls back to a normal play
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning,
                             "[BasicAudioSO::play(AudioSource)] No batch audio clip available. Fallback to play method."));
}

TEST_F(AudioManagerTest, PitcherFollowsTheProgressValue) {
    auto a = asset("coin");
    // The pitcher is given only the asset, so the asset must be bound to a source before the
    // pitcher can play anything.
    a->setSource(external);
    AudioPitcher pitcher(a.get(), 2.0f, 0.1f);
    // Seven frames are about 0.117 s, just over the pitcher's 0.1 s interval. Fewer than six would
    // leave the next attempt inside it.
    tick(7);
    pitcher.tryToPlay("3", 0.5f);
    EXPECT_NEAR(external->pitch(), 1.5f, 1e-5f);
    EXPECT_EQ(AudioRunState::get().plays["coin"], 1);
    pitcher.tryToPlay("3", 0.7f);  // same value
    pitcher.tryToPlay("4", 0.7f);  // within the interval
    EXPECT_EQ(AudioRunState::get().plays["coin"], 1);
    tick(7);
    // Progress 1.0 plays once more, at pitch 1.0, and completes the pitcher. The later attempt
    // with "10" has a new value and a full interval behind it, so only completion can be what
    // blocks it.
    pitcher.tryToPlay("9", 1.0f);
    EXPECT_EQ(AudioRunState::get().plays["coin"], 2);
    EXPECT_TRUE(pitcher.isCompleted());
    EXPECT_NEAR(external->pitch(), 1.0f, 1e-5f);
    tick(7);
    pitcher.tryToPlay("10", 1.0f);
    EXPECT_EQ(AudioRunState::get().plays["coin"], 2);
}

TEST_F(AudioManagerTest, PlayerPlaysByIdentifierOncePerSoundWhenAsked) {
    auto pop = asset("pop", 1, 2.0);
    auto other = asset("other");
    auto* player = AudioPlayer::instance();
    ASSERT_NE(player, nullptr);
    AudioData first, duplicate;
    first.soundFX = SoundFX{4};
    first.audio = pop;
    duplicate.soundFX = SoundFX{4};
    duplicate.audio = other;
    // Both entries carry identifier 4, and the lookup returns the first match, so pop plays and
    // the duplicate is never reached.
    player->_audioList = {first, duplicate};
    // With the last argument true a sound that is already playing is not started again, so two
    // calls lend one source. Passing false lets it overlap and lends a second. The 2 s clip keeps
    // the first play alive throughout.
    AudioPlayer::PlaySFX(SoundFX{4}, false, true);
    AudioPlayer::PlaySFX(SoundFX{4}, false, true);
    EXPECT_EQ(manager->inUseSourceCount(), 1u);
    AudioPlayer::PlaySFX(SoundFX{4}, false, false);
    EXPECT_EQ(manager->inUseSourceCount(), 2u);
    EXPECT_TRUE(AudioPlayer::IsPlaying(SoundFX{4}));
    EXPECT_EQ(AudioPlayer::BringAuidoSO(SoundFX{4}), pop.get());
    rt::LogCapture log;
    AudioPlayer::PlaySFX(SoundFX{9});
    EXPECT_TRUE(log.contains("[AudioPlayer::playerSFX] Could not found SFX: '9'"));
}

TEST_F(AudioManagerTest, MusicLoadsOnceFromTheAudioFolderAndFades) {
    std::string root = jrtest::makeTempDir("music");
    std::filesystem::create_directories(root + "/Audio");
    rt::writeWav(root + "/Audio/theme.wav", rt::test::tone(3.0, 220));
    // Assets are looked up under this folder, so the bare name "theme" leads to Audio/theme.wav.
    // The variable belongs to the process and is cleared at the end, before the folder is deleted.
    setenv("JR_ASSET_DIR", root.c_str(), 1);
    auto music = std::make_shared<MusicSO>();
    keptAssets().push_back(music);
    music->_assetName = "theme";
    music->_volume = 0.8f;
    music->play(external);
    auto loaded = music->music();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(external->isPlaying());
    EXPECT_TRUE(external->loop());
    music->play(external);
    // The second play must hand back the same clip object, which shows that it was not loaded
    // again.
    EXPECT_EQ(music->music(), loaded);

    rt::LogCapture log;
    // The volume is raised first so that the zero read right after fadeIn can only come from the
    // fade. It then climbs to the asset's own volume, 0.8.
    external->setVolume(0.8f);
    bool done = false;
    music->fadeIn(0.5f, external, [&] { done = true; });
    EXPECT_EQ(external->volume(), 0.0f);
    // Forty frames are about 0.67 s, enough for a 0.5 s fade to finish and call back.
    tick(40);
    EXPECT_TRUE(done);
    EXPECT_NEAR(external->volume(), 0.8f, 1e-4f);
    EXPECT_GE(log.texts(rt::LogLevel::Info).size(), 2u);
    EXPECT_TRUE(log.contains("************ FadeIn Completed music: theme Volume: 0.800000"));

    music->fadeOut(0.5f, external);
    tick(40);
    EXPECT_FALSE(external->isPlaying());

    auto missing = std::make_shared<MusicSO>();
    keptAssets().push_back(missing);
    missing->_assetName = "nothing";
    log.clear();
    missing->play(external);
    // The missing file is asked for twice but warned about once, so a failed load is remembered
    // and does not fill the log on every play.
    missing->play(external);
    EXPECT_FALSE(external->isPlaying());
    EXPECT_EQ(log.texts(rt::LogLevel::Warning).size(), 1u);
    unsetenv("JR_ASSET_DIR");
    std::filesystem::remove_all(root);
}

TEST_F(AudioManagerTest, ADamagedClipPlaysSilenceAndAMissingOneIsAContentError) {
    std::string root = jrtest::makeTempDir("sounds");
    std::filesystem::create_directories(root + "/sounds");
    std::filesystem::create_directories(root + "/data");
    {
        // The stream sits in its own block so that it is closed, and its bytes are on disk, before
        // the asset is loaded.
        std::ofstream bad(root + "/sounds/bad.wav", std::ios::binary);
        bad << "RIFF\x10\0\0\0WAVEfmt \xff\xff\0\0";
    }
    auto write = [&](const std::string& name, const std::string& clipPath) {
        std::ofstream(root + "/data/" + name + ".json")
            << R"({"type": "BasicAudioSO", "_clips": [")" << clipPath << R"("]})";
    };
    write("damaged", "sounds/bad");
    write("missing", "sounds/none");
    setenv("JR_ASSET_DIR", root.c_str(), 1);
    rt::LogCapture log;
    auto damaged = rt::Assets::load<BasicAudioSO>("data/damaged");
    // This is an ASSERT because the next line indexes the first error text, which must exist.
    ASSERT_EQ(log.texts(rt::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(rt::LogLevel::Error)[0].find("bad.wav"), std::string::npos);
    damaged->play(external);
    EXPECT_FALSE(external->isPlaying());
    try {
        // A damaged file still yields a usable asset and one logged error, but a path that leads
        // nowhere makes the load throw. The message has to name both the field, _clips[0], and the
        // path, so that the faulty entry can be found in the document.
        rt::Assets::load<BasicAudioSO>("data/missing");
        ADD_FAILURE() << "a missing clip loaded";
    } catch (const rt::DocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("_clips[0]"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("sounds/none"), std::string::npos) << e.what();
    }
    unsetenv("JR_ASSET_DIR");
    std::filesystem::remove_all(root);
}

} // namespace
