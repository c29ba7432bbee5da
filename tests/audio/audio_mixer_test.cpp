/*
 * Checks how a mixer answers path queries, turns decibel parameters into linear gains and words
 * its errors. Mixers come from inline JSON, from the built-in default or from the shipped asset.
 * The asset route hands out a shared instance for the length of a run, so the test that changes a
 * loaded mixer wraps itself in runtimes to show that the change ends with the run.
 */
#include "platform/audio/audio_mixer.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>

namespace rt {
namespace {

// Keeps the order of the groups, so comparing the result checks the sequence as well as the
// membership.
std::vector<std::string> paths(const std::vector<std::shared_ptr<AudioMixerGroup>>& groups) {
    std::vector<std::string> out;
    for (auto& g : groups) out.push_back(g->path());
    return out;
}

TEST(AudioMixer, FindsGroupsByPath) {
    auto mixer = AudioMixer::fromJson(nlohmann::json::parse(R"({"name": "Main", "groups": [
        {"name": "Master", "children": [{"name": "Music", "children": [{"name": "Stingers"}]}, {"name": "SFX"}]}]})"),
                                      "test");
    using V = std::vector<std::string>;
    struct Case {
        const char* query;
        V expected;
    };
    // A query matches whole path segments with their case, and a matching group brings its
    // subtree, parents first. "Music" therefore matches below the root, while "Mas" and "master"
    // find nothing.
    for (const Case& c : {Case{"Master", {"Master", "Master/Music", "Master/Music/Stingers", "Master/SFX"}},
                          Case{"Master/SFX", {"Master/SFX"}},
                          Case{"Music", {"Master/Music", "Master/Music/Stingers"}},
                          Case{"", {"Master", "Master/Music", "Master/Music/Stingers", "Master/SFX"}},
                          Case{"Mas", {}},
                          Case{"master", {}}})
        EXPECT_EQ(paths(mixer->findMatchingGroups(c.query)), c.expected) << "query '" << c.query << "'";
}

TEST(AudioMixer, ParametersAreDecibelsClampedToTheirRange) {
    auto mixer = AudioMixer::createDefault();
    auto master = mixer->findMatchingGroups("Master").at(0);
    auto music = mixer->findMatchingGroups("Master/Music").at(0);
    EXPECT_FLOAT_EQ(mixer->getFloat("MasterVolume"), 0);
    mixer->setFloat("MasterVolume", 10);  // the shipped range tops out at 0 dB
    EXPECT_FLOAT_EQ(mixer->getFloat("MasterVolume"), 0);
    mixer->setFloat("MasterVolume", -20);
    mixer->setFloat("MusicVolume", -6.0206f);
    // Gains multiply down the tree: -20 dB is 10^(-20/20) = 0.1 and -6.0206 dB is about 0.5, so
    // Music under Master gives 0.1 * 0.5 = 0.05.
    EXPECT_NEAR(master->gain(), 0.1, 1e-5);
    EXPECT_NEAR(music->gain(), 0.05, 1e-4);
    mixer->setFloat("MusicVolume", -200);
    EXPECT_FLOAT_EQ(mixer->getFloat("MusicVolume"), -80);
    // The -80 dB floor means silence: the gain is exactly 0, not the 0.0001 that the formula would
    // give.
    EXPECT_EQ(music->gain(), 0);
    mixer->clearFloat("MasterVolume");
    EXPECT_FLOAT_EQ(mixer->getFloat("MasterVolume"), 0);
    EXPECT_EQ(mixer->exposedParameters(), (std::vector<std::string>{"MasterVolume", "MusicVolume", "SFXVolume"}));
    try {
        mixer->setFloat("Volume", 0);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "audio mixer 'Default': no exposed parameter 'Volume' (exposed: MasterVolume, MusicVolume, SFXVolume)");
    }
}

TEST(AudioMixer, ShippedMixerLoads) {
    auto mixer = AudioMixer::load("audio/main_mixer");
    EXPECT_EQ(mixer->findMatchingGroups("Master").size(), 3u);
    EXPECT_TRUE(mixer->hasParameter("MasterVolume"));
    EXPECT_TRUE(mixer->hasParameter("MusicVolume"));
    EXPECT_TRUE(mixer->hasParameter("SFXVolume"));
}

TEST(AudioMixer, ARunKeepsOneMixerPerAssetAndTheNextStartsAtTheShippedVolumes) {
    Runtime::create();
    auto mixer = AudioMixer::load("audio/main_mixer");
    const float shipped = mixer->getFloat("MusicVolume");
    mixer->setFloat("MusicVolume", shipped - 20);
    // Guards the test itself: had the shipped volume been at the floor, the lower value would be
    // clamped back to it and the last comparison would prove nothing.
    ASSERT_NE(mixer->getFloat("MusicVolume"), shipped);
    EXPECT_EQ(AudioMixer::load("audio/main_mixer"), mixer);
    // Starts a new run while the changed mixer is still held here, so the load below must build a
    // fresh one to read the shipped volume.
    Runtime::create();
    EXPECT_EQ(AudioMixer::load("audio/main_mixer")->getFloat("MusicVolume"), shipped);
    Runtime::shutdown();
}

TEST(AudioMixer, BadDocumentsNameTheField) {
    struct Case {
        const char* doc;
        const char* message;
    };
    const Case cases[] = {
        {R"([])", "the document must be an object"},
        {R"({"groups": []})", "field 'groups': must be a non-empty array"},
        {R"({"groups": [{"volume": 0}]})", "field 'groups[0].name': must be a non-empty string"},
        {R"({"groups": [{"name": "A", "volume": "loud"}]})", "field 'groups[0].volume': must be a number"},
        {R"({"groups": [{"name": "A", "children": [{"name": "B", "gain": 1}]}]})", "field 'groups[0].children[0].gain': unknown field"},
        {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "duplicate group 'A'"},
        {R"({"groups": [{"name": "A"}], "parameters": [{"name": "V", "group": "A/B"}]})", "field 'parameters[0].group': no group 'A/B'"},
        {R"({"groups": [{"name": "A"}], "parameters": [{"name": "V", "group": "A", "min": 0, "max": -1}]})", "min is above max"},
    };
    // Looks for the document name and the field message separately, leaving the text between them
    // free. ADD_FAILURE does not stop the loop, so one accepted document does not hide the
    // remaining cases.
    for (const auto& c : cases) {
        try {
            AudioMixer::fromJson(nlohmann::json::parse(c.doc), "mixer.json");
            ADD_FAILURE() << c.doc << ": no error";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("audio mixer 'mixer.json'"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.doc << " -> " << what;
        }
    }
}

} // namespace
} // namespace rt
