/*
 * Checks GameFeedback, a table that answers game events with sounds, haptics and music. The
 * fixture fills it with two entries, a shape tick with rising pitch and a pop with a haptic for
 * the player's racer, and then activates its object. Tests dispatch events and read the counts
 * kept in the audio and haptic run states. The last two tests build their own tables, one from
 * document text and one for music.
 */
#include <gtest/gtest.h>

#include "framework/audio/audio_manager.h"
#include "framework/audio/audio_run_state.h"
#include "framework/audio/music_so.h"
#include "framework/core/listener_helpers.h"
#include "framework/haptics/haptic_manager.h"
#include "game/app/game_feedback.h"
#include "game/race/jelly_racer.h"
#include "game/shared/events.h"
#include "platform/audio/audio_device.h"
#include "platform/assets/document.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <cmath>

using namespace TolvarLib;

namespace {

std::shared_ptr<rt::AudioClip> clip(const std::string& name) {
    rt::PcmSound pcm;
    pcm.channels = 1;
    pcm.sampleRate = 44100;
    for (int i = 0; i < 4410; ++i) pcm.samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.06)));
    return std::make_shared<rt::AudioClip>(name, pcm);
}

// The name given here is the key under which plays() finds the count.
std::shared_ptr<BasicAudioSO> sound(const std::string& name) {
    auto a = std::make_shared<BasicAudioSO>();
    a->setName(name);
    a->_clips = {clip(name)};
    return a;
}

class GameFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        // The null output lets sounds be played without audio hardware.
        device = std::make_unique<rt::AudioDevice>(rt::AudioOutput::null());
        rt::GameObject::create("Audio").addComponent<AudioManager>();
        haptics = &rt::GameObject::create("Haptics").addComponent<HapticManager>();
        auto& object = rt::GameObject::create("Feedback");
        // Inactive while the table is filled, so the component wakes with all its entries in
        // place.
        object.setActive(false);
        feedback = &object.addComponent<GameFeedback>();
        FeedbackEntry tick;
        tick._event = Events::UI_JELLY_STATE_CHANGED;
        tick._payload = FeedbackPayload::Float;
        // The test keeps a handle on the same sound object, because the pitch of a play is read
        // back from it.
        tick._sound = tickSound = sound("tick");
        tick._pitchSteps = 4;
        tick._stepPitch = RangedFloat(1.0f, 2.0f);
        FeedbackEntry pass;
        pass._event = Events::RACER_PASSED_GATE;
        pass._payload = FeedbackPayload::Racer;
        pass._racerType = static_cast<int>(RacerType::PLAYER);
        pass._sound = sound("pop");
        pass._haptic = static_cast<int>(HapticFeedbackType::FeedbackLight);
        feedback->_entries = {tick, pass};
        object.setActive(true);
        rt::Runtime::current().tick();
    }
    void TearDown() override {
        // The runtime goes first, so its audio objects are gone before the device they play on.
        rt::Runtime::shutdown();
        device.reset();
    }
    // A name that has not been played reads as 0.
    int plays(const std::string& name) { return AudioRunState::get().plays[name]; }
    static void tick(int frames) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }

    std::unique_ptr<rt::AudioDevice> device;
    HapticManager* haptics = nullptr;
    GameFeedback* feedback = nullptr;
    std::shared_ptr<BasicAudioSO> tickSound;
};

TEST_F(GameFeedbackTest, AShapeTickPlaysOnlyWhenTheRoundedShapeMovesAndClimbsInPitch) {
    for (float v : {0.0f, 0.2f, 0.4f, 0.6f, 1.3f, 2.2f, 1.6f}) dispatchEvent(*feedback, Event<float>(Events::UI_JELLY_STATE_CHANGED, v));
    // 0 is where it starts; 0.6 rounds to 1, then 1 again, 2, then 2 again.
    EXPECT_EQ(plays("tick"), 2);
    // Four steps from 1 to 2 are 0.25 each, so 1.5 lies two steps up.
    EXPECT_NEAR(tickSound->_pitch.minValue, 1.5f, 1e-5f);
}

TEST_F(GameFeedbackTest, ADisabledTableHearsNothing) {
    feedback->gameObject().setActive(false);
    // Sent from the haptics object, which is still active, so the silence comes from the disabled
    // table and not from a disabled sender.
    for (float v : {0.0f, 1.0f, 2.0f}) dispatchEvent(*haptics, Event<float>(Events::UI_JELLY_STATE_CHANGED, v));
    EXPECT_EQ(plays("tick"), 0);
    feedback->gameObject().setActive(true);
    // Asks only that something plays, not how often, so the test does not depend on which shape
    // the table starts from after waking.
    for (float v : {1.0f, 2.0f, 3.0f}) dispatchEvent(*haptics, Event<float>(Events::UI_JELLY_STATE_CHANGED, v));
    EXPECT_GT(plays("tick"), 0);
}

TEST_F(GameFeedbackTest, RacerEntriesHearOnlyTheirRacer) {
    auto& playerObject = rt::GameObject::create("PlayerRacer");
    // The racers stay inactive because only their type matters here; they never have to race.
    playerObject.setActive(false);
    auto& player = playerObject.addComponent<JellyRacer>();
    auto& enemyObject = rt::GameObject::create("EnemyRacer");
    enemyObject.setActive(false);
    auto& enemy = enemyObject.addComponent<JellyRacer>();
    // The player's type is not set, so this test relies on a new racer being PLAYER.
    enemy.setRacerType(RacerType::ENEMY);
    // The enemy goes first: a count still at 0 shows that the entry filters by racer, not merely
    // that it plays once.
    dispatchEvent(*feedback, Event<JellyRacer*>(Events::RACER_PASSED_GATE, &enemy));
    EXPECT_EQ(plays("pop"), 0);
    dispatchEvent(*feedback, Event<JellyRacer*>(Events::RACER_PASSED_GATE, &player));
    EXPECT_EQ(plays("pop"), 1);
    EXPECT_EQ(HapticRunState::get().sent["FeedbackLight"], 1);
}

// Documents name the haptic, effect and racer kinds; a number or name outside
// them is an error at load that lists the valid names.
TEST_F(GameFeedbackTest, KindsAreNamesCheckedAtLoad) {
    const struct {
        // The fields inside one table entry; the surrounding document is added in the loop.
        const char* entry;
        const char* message;  // "" when it loads
    } cases[] = {
        {R"("_haptic": "FeedbackHeavy", "_effect": "PassBurst", "_racerType": "ENEMY")", ""},
        {R"("_haptic": null, "_effect": 4)", ""},
        {R"("_haptic": 42)", "_haptic': unknown value 42 (valid: FeedbackLight, FeedbackMedium, FeedbackHeavy, FeedbackSuccess, "
                             "FeedbackWarning, FeedbackError, FeedbackSelection, or null for none)"},
        {R"("_effect": 40)", "_effect': unknown value 40 (valid: GrassCut, "},
        {R"("_effect": "STAR_BURST")", "_effect': unknown name 'STAR_BURST' (valid: GrassCut, GrassCutD, GrassImpact, "},
        {R"("_racerType": "PLAYERS")", "_racerType': unknown name 'PLAYERS' (did you mean 'PLAYER'?) (valid: PLAYER, ENEMY, or null for none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Wraps the fields in the smallest document with one object and one GameFeedback. This
        // stands outside the try, so a bad kind has to be reported by instantiate. The name passed
        // last is the one error messages must begin with.
        auto t = rt::Template::fromText(std::string(R"({"objects": [{"components": [{"type": "GameFeedback", "fields": {"_entries": [{)") +
                                            c.entry + "}]}}]}]}",
                                        "feedback.json");
        try {
            rt::GameObject& g = rt::instantiate(*t);
            // Getting here means the document loaded, which is right only for cases with an empty
            // message.
            EXPECT_STREQ(c.message, "");
            auto& entry = g.getComponent<GameFeedback>()->_entries.at(0);
            // Only the first case names all three kinds, so only its values are compared; the
            // second just has to load.
            if (std::string(c.entry).find("FeedbackHeavy") != std::string::npos) {
                EXPECT_EQ(entry._haptic.get(), HapticFeedbackType::FeedbackHeavy);
                EXPECT_EQ(entry._effect.get(), VFXType::PassBurst);
                EXPECT_EQ(entry._racerType.get(), RacerType::ENEMY);
            }
        } catch (const rt::DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Searching for an empty text always succeeds, so without this line a valid case that
            // threw would pass the check above.
            EXPECT_NE(std::string(c.message), "") << e.what();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("feedback.json: ", 0), 0u) << e.what();
        }
    }
}

// Starts one track's fade-in, switches to a quieter track part way, and checks that the new volume
// is reached and that nothing goes on logging afterwards.
TEST_F(GameFeedbackTest, AMusicSwitchDuringAFadeLeavesNoFadeWatching) {
    auto music = [](const std::string& name, float volume) {
        auto m = std::make_shared<MusicSO>();
        m->setName(name);
        m->_music = clip(name);
        m->_volume = volume;
        return m;
    };
    auto& object = rt::GameObject::create("Music");
    // Inactive until the music, source and entries are set, because the menu music starts fading
    // in once the object is active.
    object.setActive(false);
    auto& source = object.addComponent<rt::AudioSource>();
    auto& game = object.addComponent<GameFeedback>();
    game._music = music("menu", 0.8f);
    game._musicSource = &source;
    game._fadeSeconds = 0.5f;
    FeedbackEntry start;
    start._event = Events::LEVEL_STARTED;
    start._payload = FeedbackPayload::Int;
    start._music = music("race", 0.5f);  // quieter than the fade it interrupts aimed for
    game._entries = {start};
    object.setActive(true);
    // Five ticks are well short of the half-second fade, so the switch below interrupts it.
    tick(5);  // the menu music is fading in
    dispatchEvent(game, Event<int>(Events::LEVEL_STARTED, 0));
    tick(120);
    // The new track's own volume wins; a fade still heading for the menu's 0.8 would miss it.
    EXPECT_NEAR(source.volume(), 0.5f, 1e-4f);
    // Capture starts once the fades are due to be over, so messages from the switch itself do not
    // count; 30 more ticks must add no Info line.
    rt::LogCapture log;
    tick(30);
    EXPECT_EQ(log.texts(rt::LogLevel::Info), std::vector<std::string>{});
}

} // namespace
