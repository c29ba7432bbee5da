/*
 * Checks how SaveGameData turns into a stream of binary records and back, and how SaveLoadManager
 * keeps that stream in save.dat. The first tests need no runtime: they build or patch bytes by
 * hand and compare them with what toNrbf writes, or feed them to fromNrbf. The manager tests share
 * a fixture that points storage at a temporary directory, sets a German device and subscribes to
 * the load event before start() adds a manager. They then send events or call the manager and
 * parse the file again from disk, so its memory and the stored record are checked separately.
 */
#include "nrbf_fixtures.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/core/dispatcher.h"
#include "framework/core/framework_events.h"
#include "framework/core/listener_helpers.h"
#include "framework/data/nrbf.h"
#include "framework/data/save_game_data.h"
#include "framework/data/save_load_manager.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"

namespace fs = std::filesystem;
using namespace TolvarLib;
using namespace TolvarLib::GenericEvents;
using jrtest::NrbfBytes;
using rt::Bytes;
using rt::Storage;

namespace {

SaveGameData sample() {
    SaveGameData d;
    d.currentLevel = 2;
    d.totalGameCount = 3;
    d.goldCount = 1.5f;
    d.masterVolume = 100;
    d.musicVolume = 90;
    d.effectsVolume = 80;
    d.maxScore = 7;
    // Both items repeat strings used elsewhere in the record: "a" is also the skin and "EN" the
    // default language. The layout test depends on this to see list items written as references.
    d.collection->add("a");
    d.collection->add("EN");
    d.selectedSkin = "a";
    return d;
}

TEST(SaveGameDataTest, WritesTheRecordLayoutByteForByte) {
    const std::string list = SaveGameData::kListTypeName;
    NrbfBytes e;
    e.header(1);
    // Ids tie the records together: the library takes 2 and the root object 1. Strings, the list
    // and its array take 3 to 6 in the order the writer meets them.
    e.u8(0x0C).i32(2).str(SaveGameData::kLibraryName);
    e.u8(0x05).i32(1).str("SaveGameData").i32(10);
    for (const char* m : {"currentLevel", "totalGameCount", "goldCount", "selectedLanguage", "masterVolume",
                          "musicVolume", "effectsVolume", "maxScore", "collection", "selectedSkin"})
        e.str(m);
    // One code per member: 0 for a primitive, 1 for a string, 3 for a system class. The next line
    // adds detail in member order for the primitives (8 is Int32, 11 is Single) and the list's
    // class name; strings need none. Its closing 2 is the library id.
    for (std::uint8_t t : {0, 0, 0, 1, 0, 0, 0, 0, 3, 1}) e.u8(t);
    e.u8(8).u8(8).u8(11).u8(8).u8(8).u8(8).u8(11).str(list).i32(2);
    e.i32(2).i32(3).f32(1.5f).u8(0x06).i32(3).str("EN").i32(100).i32(90).i32(80).f32(7);
    // The list gets id 4 when the root refers to it, before the skin string gets 5, although its
    // body follows later. Numbering at the time of writing the body would shift these ids.
    e.u8(0x09).i32(4);                 // the list, written after the root
    e.u8(0x06).i32(5).str("a");        // skin
    e.u8(0x04).i32(4).str(list).i32(3).str("_items").str("_size").str("_version").u8(6).u8(0).u8(0).u8(8).u8(8);
    // The array is a reference to id 6, then come _size 2 and _version 2, one version step for
    // each of the two add calls.
    e.u8(0x09).i32(6).i32(2).i32(2);
    // The array is written at its capacity of 4, not at the item count of 2, so two empty slots
    // remain to be filled by the null run below.
    e.u8(0x11).i32(6).i32(4);
    e.u8(0x09).i32(5).u8(0x09).i32(3);  // both items met before: references
    e.u8(0x0D).u8(2);                   // spare capacity
    e.u8(0x0B);
    EXPECT_EQ(sample().toNrbf(), e.b);
}

TEST(SaveGameDataTest, ReadsAForeignWritersFileByMemberName) {
    SaveGameData d = SaveGameData::fromNrbf(jrtest::foreignSaveGameData());
    EXPECT_EQ(d.currentLevel, 5);
    EXPECT_EQ(d.totalGameCount, 12);
    EXPECT_EQ(d.goldCount, 250.5f);
    EXPECT_EQ(d.selectedLanguage, "German");
    EXPECT_EQ(d.masterVolume, 80);
    EXPECT_EQ(d.musicVolume, 70);
    EXPECT_EQ(d.effectsVolume, 60);
    EXPECT_EQ(d.maxScore, 1234.25f);
    ASSERT_TRUE(d.collection);
    // The repeated "hat" must survive: the collection is an ordered list, not a set. Capacity and
    // version are read from the file too, not worked out from the three items.
    EXPECT_EQ(d.collection->items, (std::vector<std::string>{"hat", "skin_red", "hat"}));
    EXPECT_EQ(d.collection->capacity, 8);
    EXPECT_EQ(d.collection->version, 5);
    EXPECT_EQ(d.selectedSkin, "skin_red");
    // And back through our writer: the same values.
    EXPECT_EQ(SaveGameData::fromNrbf(d.toNrbf()), d);
}

TEST(SaveGameDataTest, NullsNestedObjectsAndUntypedMembers) {
    // Untyped class records carry every value as a record; the list sits inline.
    NrbfBytes s;
    s.header(1).u8(0x0C).i32(2).str("lib");
    // The class is called "Save" here and "SaveGameData" in the writer's output, yet both load,
    // because the reader goes by member names.
    s.u8(0x03).i32(1).str("Save").i32(10);
    for (const char* m : {"currentLevel", "totalGameCount", "goldCount", "selectedLanguage", "masterVolume",
                          "musicVolume", "effectsVolume", "maxScore", "collection", "selectedSkin"})
        s.str(m);
    s.i32(2);
    s.u8(0x08).u8(8).i32(-3).u8(0x08).u8(8).i32(0).u8(0x08).u8(6);  // MemberPrimitiveTyped; gold as Double
    // These eight zero bytes are the value of the Double announced just before, so goldCount must
    // accept a wider type than the Single our writer uses.
    for (int i = 0; i < 8; ++i) s.u8(0);
    s.u8(0x06).i32(3).str("EN");
    for (int v : {1, 2, 3}) s.u8(0x08).u8(8).i32(v);
    s.u8(0x08).u8(11).f32(0);
    // The list's members come in the reverse of the writer's order. Reading them by position would
    // take the version for the array.
    s.u8(0x02).i32(4).str("L").i32(3).str("_version").str("_size").str("_items");  // SystemClassWithMembers, inline
    // Version 0, size 0 and an inline array of length 0: an empty list must load as a list with no
    // items, not as null.
    s.u8(0x08).u8(8).i32(0).u8(0x08).u8(8).i32(0).u8(0x11).i32(5).i32(0);
    s.u8(0x0A);  // selectedSkin: ObjectNull
    s.u8(0x0B);
    SaveGameData d = SaveGameData::fromNrbf(s.b);
    EXPECT_EQ(d.currentLevel, -3);
    EXPECT_EQ(d.goldCount, 0.0f);
    EXPECT_EQ(d.masterVolume, 1);
    ASSERT_TRUE(d.collection);
    EXPECT_TRUE(d.collection->items.empty());
    EXPECT_FALSE(d.selectedSkin);
}

TEST(SaveGameDataTest, EveryTruncationIsAnError) {
    const Bytes good = jrtest::foreignSaveGameData();
    // Leaves out the 29 characters of the tail text and two bytes more, so the longest prefix
    // tried is 31 bytes shorter than the fixture. Prefixes that reach into the tail are not tried.
    const std::size_t endAt = good.size() - std::string("stale tail of a longer record").size() - 2;
    // Starts at 0, so empty input must throw as well.
    for (std::size_t n = 0; n <= endAt; ++n)
        EXPECT_THROW(SaveGameData::fromNrbf(std::span(good.data(), n)), SaveFormatError) << n;
}

TEST(SaveGameDataTest, DamagedFilesNameWhatIsWrong) {
    // Each case damages its own fresh copy, and the new bytes overwrite the old ones in place, so
    // offsets measured in the undamaged stream stay right.
    auto patched = [](std::size_t at, std::vector<std::uint8_t> with) {
        Bytes b = jrtest::foreignSaveGameData();
        std::copy(with.begin(), with.end(), b.begin() + at);
        return b;
    };
    const Bytes good = jrtest::foreignSaveGameData();
    // Gives the offset of the first match. The pattern has to occur in the fixture, since a miss
    // yields the stream's size, which is no place to patch.
    auto find = [&](const std::vector<std::uint8_t>& s) {
        return std::size_t(std::search(good.begin(), good.end(), s.begin(), s.end()) - good.begin());
    };
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // The class name is 27 characters long, so adding 27 steps over it to the four bytes of the
    // member count.
    const std::size_t memberCountAt = find(text("Legacy.Profile.SaveGameData")) + 27;
    // One byte back from the text is its length prefix. The prefix holds seven bits per byte, so
    // FF 7F reads as 127 + 127 * 128 = 16383. Another five bytes back, past the id, is the record
    // type.
    const std::size_t germanAt = find(text("German")) - 1;
    const std::size_t listRefAt = find({0x09, 4, 0, 0, 0});
    // Skips the record type and the four id bytes to reach the array length. Cutting it from 8 to
    // 4 leaves one slot after the three items, too few for the null run that follows.
    const std::size_t arrayLengthAt = find({0x11, 6, 0, 0, 0}) + 5;
    const std::size_t levelTypeAt = find({0, 0, 0, 1, 0, 0, 0, 0, 3, 1, 8}) + 10;  // currentLevel's primitive type
    struct Case { const char* name; Bytes bytes; const char* message; };
    const Case cases[] = {
        {"huge member count", patched(memberCountAt, {0xFF, 0xFF, 0xFF, 0x7F}), "member count 2147483647"},
        {"string past the end", patched(germanAt, {0xFF, 0x7F}), "string length 16383"},
        {"dangling reference", patched(listRefAt + 1, {0x63}), "names object id 99"},
        {"null run past the array", patched(arrayLengthAt, {4}), "runs past the 1 slots"},
        {"size beyond storage", patched(find({0x09, 6, 0, 0, 0}) + 5, {9}), "_size 9 is outside its storage of 8"},
        {"not a stream", patched(0, {0x06}), "not a serialized stream"},
        {"unknown record", patched(germanAt - 5, {0x42}), "unexpected record type 0x42"},
        {"level stored as a Single", patched(levelTypeAt, {11}), "member 'currentLevel' is not an integer"},
    };
    for (auto& c : cases) {
        try {
            SaveGameData::fromNrbf(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SaveFormatError& e) {
            // Looks for the message as a part of the text, so an error may say more around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(SaveGameDataTest, RecordThatIsNotASaveFailsByMember) {
    NrbfBytes s;
    // The only member is a valid currentLevel of 4. Loading gets past it and stops at
    // totalGameCount, the first one missing, so the class name alone is not what fails.
    s.header(1).u8(0x0C).i32(2).str("lib").u8(0x05).i32(1).str("Other").i32(1).str("currentLevel").u8(0).u8(8).i32(2).i32(4).u8(0x0B);
    EXPECT_THROW(
        {
            try {
                SaveGameData::fromNrbf(s.b);
            } catch (const SaveFormatError& e) {
                EXPECT_STREQ(e.what(), "class 'Other' (object id 1) has no member 'totalGameCount'");
                // Thrown again so that EXPECT_THROW sees it; swallowing it here would fail the
                // test even with the right message.
                throw;
            }
        },
        SaveFormatError);
}

// Gives each test an empty storage directory, a running runtime and a device set to German. No
// manager exists until start() is called, so a test can put its own save.dat in place first.
class SaveLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        dir = jrtest::makeTempDir("legacy-save");
        Storage::setDataPath(dir);
        rt::DeviceProfile profile;
        profile.locale = rt::DeviceLocale{"de", "DE"};
        rt::Device::setProfile(profile);
        // Subscribed before any manager exists, because loading happens while the component is
        // being added and a later listener would miss the event.
        addListener(rt::GameObject::create("listener").addComponent<rt::Behaviour>(), LoadCompleteEvent::EventName,
                    EventHandler<int>::fromCallable([this](rt::Object*, const Event<int>&) { ++loadEvents; }));
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Device::resetProfile();
        Storage::setDataPath("");
        fs::remove_all(dir);
    }
    // Adding the component is enough to load or create the save: tests read the file straight
    // afterwards without a tick.
    SaveLoadManager& start() { return rt::GameObject::create("save").addComponent<SaveLoadManager>(); }
    // Parses the file on disk each time, so it shows what was really saved and not what the
    // manager holds in memory.
    SaveGameData stored() const { return SaveGameData::fromNrbf(Storage::readAllBytes(dir + "/save.dat")); }
    // Dispatches E from no sender. Handlers have run by the time it returns, which lets tests
    // check the file on the next line.
    template <class E>
    void send(int data) {
        SingletonDontDestroy<Dispatcher>::instance()->dispatch(nullptr, E(data), false);
    }

    std::string dir;
    int loadEvents = 0;
    // Built with the fixture, before SetUp runs, so it also holds what start() logs.
    rt::LogCapture log;
};

TEST_F(SaveLoadManagerTest, FirstLaunchWritesDefaultsInTheDeviceLanguage) {
    start();
    SaveGameData expected;
    // The one difference from the plain defaults: the language follows the device's "de" locale.
    expected.selectedLanguage = "German";
    EXPECT_EQ(stored(), expected);
    std::vector<std::string> warnings;
    for (auto& l : log.lines())
        if (l.level == rt::LogLevel::Warning) warnings.push_back(l.text);
    // Compares the whole list, so an extra warning or a changed order fails too.
    EXPECT_EQ(warnings, (std::vector<std::string>{"     -----     Generating new save file     -----     ",
                                                  "     -----     Load complete     -----     ",
                                                  "Last level: 1, totalGameCount: 0"}));
    EXPECT_EQ(loadEvents, 1);
}

TEST_F(SaveLoadManagerTest, RepairsTheStoredLevel) {
    for (auto [storedLevel, loaded] : {std::pair{0, 1}, {-3, 1}, {5, 5}}) {
        SaveGameData d;
        d.currentLevel = storedLevel;
        // Stores a null list in each round, to show that loading puts an empty one in its place.
        d.collection.reset();
        Storage::writeAllBytes(dir + "/save.dat", d.toNrbf());
        auto& m = start();
        EXPECT_EQ(m.getCurrentLevel(), loaded) << storedLevel;
        EXPECT_TRUE(m.data().collection) << storedLevel;
        // Removes this manager before the next round writes its file and starts another.
        rt::destroyImmediate(m.gameObject());
    }
}

TEST_F(SaveLoadManagerTest, EventsUpdateAndSave) {
    auto& m = start();
    // Completing level 4 stores 5, the level to play next, and counts one game.
    send<LevelCompleteEvent>(4);
    EXPECT_EQ(stored().currentLevel, 5);
    EXPECT_EQ(stored().totalGameCount, 1);
    for (int i = 0; i < 3; ++i) send<GoldGainedEvent>(10);
    EXPECT_EQ(m.getGold(), 30.0f);
    // Gold is only added in memory at first: 30 in the manager, still 0 in the file. The failed
    // level below writes the record and takes the gold with it.
    EXPECT_EQ(stored().goldCount, 0.0f);
    send<LevelFailedEvent>(5);
    EXPECT_EQ(stored().goldCount, 30.0f);
    EXPECT_EQ(stored().totalGameCount, 2);
    // Each volume is saved as it changes.
    send<MusicVolumeChanged>(40);
    EXPECT_EQ(stored().musicVolume, 40);
    send<EffectsVolumeChanged>(30);
    EXPECT_EQ(stored().effectsVolume, 30);
    send<MasterVolumeChanged>(20);
    EXPECT_EQ(m.getMasterVolume(), 20.0f);
    EXPECT_EQ(stored().masterVolume, 20);
}

TEST_F(SaveLoadManagerTest, ResetAfterALongCollectionLeavesNoTail) {
    auto& m = start();
    for (int i = 0; i < 40; ++i) m.addCollection("item-" + std::to_string(i));
    m.setSelectedSkin("item-3");
    EXPECT_EQ(stored().collection->items.size(), 40u);
    // Room doubles from 4 through 8, 16 and 32 to 64, the first size that holds 40 items.
    EXPECT_EQ(stored().collection->capacity, 64);
    m.resetSave();
    // Replaced whole: the file is exactly the reset record.
    EXPECT_EQ(Storage::readAllBytes(dir + "/save.dat"), SaveGameData{}.toNrbf());
    rt::destroyImmediate(m.gameObject());
    // The reset file counts as an existing save, so this start keeps the default language and does
    // not switch to the device's German.
    EXPECT_EQ(start().data(), SaveGameData{});
}

TEST_F(SaveLoadManagerTest, DamagedFileFailsTheLoadAndIsKept) {
    Bytes damaged = jrtest::foreignSaveGameData();
    // Cuts the stream after 90 bytes, inside the record, so reading it ends in a truncation error.
    damaged.resize(90);
    Storage::writeAllBytes(dir + "/save.dat", damaged);
    auto& m = start();
    EXPECT_EQ(loadEvents, 0);
    bool logged = false;
    for (auto& l : log.lines())
        logged |= l.level == rt::LogLevel::Error &&
                  l.text.rfind("[SaveLoadManager::loadFile] Error: damaged save file '" + dir + "/save.dat': truncated", 0) == 0;
    EXPECT_TRUE(logged);
    // Forces a save after the failed load. The new record goes to save.dat, so the player's
    // unreadable bytes must be found unchanged under the .damaged name.
    m.forceSetLevel(3);
    EXPECT_EQ(Storage::readAllBytes(dir + "/save.dat.damaged"), damaged);
}

} // namespace
