/*
 * Runs the save database against real files in a temporary folder and compares records, stored
 * bytes and log lines with fixed expectations. startBoth() hands the fixture's own record objects
 * to the Database, so a test reads loaded values straight from `data` and `state`. Waking the
 * database's object sets off the version check, a migration if one is due, the load and, when no
 * file loads, a reset and save; stored files, data path and record versions must therefore be in
 * place before that. Migration steps report through a global trace that SetUp clears. Other tests
 * damage, remove or block files to check backups, kept copies and failure reports.
 */
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/db_migration_manager.h"
#include "framework/data/game_state_so.h"
#include "framework/data/nrbf_string.h"
#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"

namespace fs = std::filesystem;
using namespace TolvarLib;
using rt::Bytes;
using rt::LogCapture;
using rt::LogLevel;
using rt::Storage;

// Steps for the migration tests: each leaves a trace; V121 also stamps its version.
std::vector<std::string> gStepTrace;

// Numbered 119 so that it falls on the old side of the migration test: a stored 119500 has major
// version 119, and a step must be newer than that to run. Its name should never appear in the
// trace.
class V119 : public BaseMigration {
    std::string migration(const std::string& json, const std::string& file) override {
        gStepTrace.push_back("V119 " + file);
        return json;
    }
};
class V120 : public BaseMigration {
    std::string migration(const std::string& json, const std::string& file) override {
        gStepTrace.push_back("V120 " + file);
        return json;
    }
};
class V121 : public BaseMigration {
    std::string migration(const std::string& json, const std::string& file) override {
        gStepTrace.push_back("V121 " + file);
        // The version is stamped only where the key already exists, so the "{}" of GameStateSO
        // passes through unchanged instead of gaining a field its record does not have.
        auto j = rt::Json::parse(json);
        if (j.contains("version")) j["version"] = 121000;
        return j.dump();
    }
};
// Not a number once the V is gone: skipped with a note.
class VX : public BaseMigration {};
// Does not override migration: fails as not implemented.
class V125 : public BaseMigration {};
// The tests list steps by name as strings in stepTemplate(), so a class has to be registered under
// its name before a manager can make it.
TOLVAR_REGISTER_MIGRATION(V119)
TOLVAR_REGISTER_MIGRATION(V120)
TOLVAR_REGISTER_MIGRATION(V121)
TOLVAR_REGISTER_MIGRATION(VX)
TOLVAR_REGISTER_MIGRATION(V125)

namespace {

// Compared byte for byte with the stored file, so key order and spacing count as well as values.
// Level 1 and sound on tell a reset record apart from the fixture's level 3 and sound off.
const std::string kResetText =
    R"({"level":1,"money":0,"version":100000,"firstLaunchTime":0,"initialPlayTime":0,)"
    R"("disableAds":false,"disableHaptic":false,"sound":true})";

// These 22 bytes stand before the length prefix in each wrapped text. Offsets in the damage
// messages build on that: a two-byte prefix puts the text at 24, a five-byte one at 27.
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00};

// Takes `a` by value and returns the extended copy, so kHeader can be the first argument of nested
// calls without being changed.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives each test its own data folder, runtime and records. The LogCapture is a member, so it
// covers the whole test; tests that start several databases clear it between them to count only
// the newest lines.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        dir = jrtest::makeTempDir("database");
        Storage::setDataPath(dir);
        // Level 3 is neither the type's default 0 nor the reset value 1, so a later check can tell
        // an untouched record from a reset one. Version 100000 is the one in kResetText.
        data = std::make_shared<DataSO>();
        data->version = 100000;
        data->level = 3;
        state = std::make_shared<GameStateSO>();
        gStepTrace.clear();
    }
    void TearDown() override {
        // The runtime shuts down while the data path still points into the temporary folder; only
        // then is the path cleared and the folder deleted.
        rt::Runtime::shutdown();
        Storage::setDataPath("");
        fs::remove_all(dir);
    }

    // A database on an object made inactive first, so its fields are set before it wakes.
    Database& start(std::vector<std::shared_ptr<BaseScriptableObject>> records, DBMigrationManager* manager = nullptr) {
        // The index of a record in `records` becomes the number in its file name, so {data, state}
        // reads and writes DataSO_0.sdata and GameStateSO_1.sdata. Reordering the list would look
        // for other files.
        auto& object = rt::GameObject::create("Database");
        object.setActive(false);
        auto& db = object.addComponent<Database>();
        db.saveData() = std::move(records);
        db.setMigrationManager(manager);
        // The database wakes here, and version check, migration and load have all run by the time
        // start() returns. Callers can check results at once, without a tick.
        object.setActive(true);
        return db;
    }
    Database& startBoth(DBMigrationManager* manager = nullptr) { return start({data, state}, manager); }

    std::string file(const std::string& name) const { return dir + "/savedata/" + name; }
    void store(const std::string& name, const Bytes& bytes) {
        // A test may store files before any database has run, when the savedata folder does not
        // exist yet. Creating it again later does no harm.
        fs::create_directories(dir + "/savedata");
        Storage::writeAllBytes(file(name), bytes);
    }
    void storeText(const std::string& name, const std::string& text) { store(name, NrbfString::wrap(text)); }
    std::string storedText(const std::string& name) const { return NrbfString::unwrap(Storage::readAllBytes(file(name))); }
    std::vector<std::string> savedFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir + "/savedata")) out.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so the names are sorted to be
        // comparable with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    int count(const std::string& line) const {
        int n = 0;
        // Counts lines whose text equals `line` in full; a line that only contains it adds 0.
        for (auto& l : log.lines()) n += l.text == line;
        return n;
    }

    std::string dir;
    std::shared_ptr<DataSO> data;
    std::shared_ptr<GameStateSO> state;
    LogCapture log;
};

TEST_F(DatabaseTest, ResetProgressFileIsByteExact) {
    // No file is stored beforehand, so nothing loads and the level 3 from SetUp is replaced by the
    // reset values before the save writes them.
    auto& db = startBoth();  // first installation: reset and written
    Bytes text = bytesOf(kResetText);
    ASSERT_EQ(text.size(), 132u);  // 0x84 0x01 as a two-byte prefix; the empty record has a one-byte one
    Bytes expected = concat(concat(kHeader, {0x84, 0x01}), text);
    expected.push_back(0x0B);
    EXPECT_EQ(Storage::readAllBytes(file("DataSO_0.sdata")), expected);
    EXPECT_EQ(Storage::readAllBytes(file("GameStateSO_1.sdata")), concat(concat(kHeader, {2, '{', '}'}), {0x0B}));
    // The reset works on the record in place: the list still holds the very object the test passed
    // in, so other holders of the pointer see the new values too.
    EXPECT_EQ(db.saveData()[0].get(), data.get());
}

// The prefix stores the length seven bits at a time, lowest first, with the high bit set while
// more bytes follow. 300 is 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC, then 0x02. The other
// lengths sit on both sides of where the prefix grows, 127/128 and 16383/16384.
TEST(NrbfStringTest, LengthPrefixesAndRoundTrip) {
    struct Case {
        size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
    };
    for (auto& c : cases) {
        std::string text(c.length, 'a');
        Bytes wrapped = NrbfString::wrap(text);
        Bytes expected = concat(concat(concat(kHeader, c.prefix), bytesOf(text)), {0x0B});
        EXPECT_EQ(wrapped, expected) << c.length;
        EXPECT_EQ(NrbfString::unwrap(wrapped), text) << c.length;
    }
}

TEST_F(DatabaseTest, DamagedFileIsReportedKeptAndSkipped) {
    Bytes good = NrbfString::wrap(kResetText);
    // Cut to 40 bytes: 22 of header and 2 of prefix leave 16 bytes of text, while the prefix still
    // claims 132. The expected message quotes both numbers.
    Bytes truncated(good.begin(), good.begin() + 40);
    Bytes beyond = concat(kHeader, {0xFF, 0xFF, 0xFF, 0xFF, 0x07, '{', '}', 0x0B});  // 2^31-1 bytes claimed
    Bytes badWrapper = good;
    badWrapper[0] = 0x42;
    struct Case {
        const char* kind;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"bad wrapper", badWrapper, "not a serialized stream: record type 0x42 at offset 0"},
        {"truncated", truncated, "string length 132 exceeds the 16 bytes that remain after offset 24"},
        {"length beyond end", beyond, "string length 2147483647 exceeds the 3 bytes that remain after offset 27"},
        {"empty", {}, "truncated stream header: 0 of 17 bytes"},
        {"not JSON", NrbfString::wrap("{\"level\":9,"), "is not JSON: "},
        {"wrong type", NrbfString::wrap("{\"level\":9,\"money\":\"lots\"}"), "field 'money': expected an integer"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        rt::Runtime::create({.fixedStep = true});
        // Clears the files of the preceding case, including its damaged copy, which would
        // otherwise take the name "DataSO_0.sdata.damaged" that this case checks.
        fs::remove_all(dir + "/savedata");
        log.clear();
        auto progress = std::make_shared<DataSO>();
        progress->level = 3;
        // Also a DataSO, so its file differs from the first one's only in the index. It loads a
        // good file and shows that damage to one record does not stop the next.
        auto second = std::make_shared<DataSO>();
        store("DataSO_0.sdata", c.bytes);
        storeText("DataSO_1.sdata", R"({"level":7})");

        start({progress, second});

        auto errors = log.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can only match at the start, which makes this a prefix test. The
        // reason is looked for anywhere in the line, as a path stands before it.
        EXPECT_EQ(errors[0].rfind("[Database::loadGame] Error: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(file("DataSO_0.sdata")), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        // Matters most for the "wrong type" case: its level 9 is valid and comes before the bad
        // money, yet must not reach the record. A file is applied as a whole or not at all.
        EXPECT_EQ(progress->level, 3);  // asset value kept
        EXPECT_EQ(progress->money, 0);
        EXPECT_EQ(second->level, 7);    // the other record still loads, so no reset
        // The copy keeps the damaged bytes exactly as found, even when there are none, as in the
        // "empty" case.
        EXPECT_EQ(Storage::readAllBytes(file("DataSO_0.sdata.damaged")), c.bytes);
        EXPECT_TRUE(log.contains("[Database::loadGame] Total files are loaded: 1"));
    }
}

TEST_F(DatabaseTest, LoadOverwritesOnlyNamedFields) {
    struct Case {
        const char* text;
        int level, money;
        bool sound;
    } cases[] = {
        {R"({"level":5})", 5, 40, false},                                   // older layout: the rest stays
        {R"({"gems":3,"level":6,"money":2,"unlocked":[1,2]})", 6, 2, false},  // extra fields ignored
        {R"({"sound":true,"money":-1})", 3, -1, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        rt::Runtime::create({.fixedStep = true});
        // One record object serves all the cases, so the values of the preceding load are put back
        // first. Money 40 and sound off differ from the type's defaults, which shows that an
        // absent field is left alone rather than set to a default.
        data->level = 3;
        data->money = 40;
        data->sound = false;
        storeText("DataSO_0.sdata", c.text);
        start({data});
        EXPECT_EQ(data->level, c.level);
        EXPECT_EQ(data->money, c.money);
        EXPECT_EQ(data->sound, c.sound);
        EXPECT_EQ(data->version, 100000);
        // The log shows the text as it was stored, so ignored fields such as "gems" still appear
        // in it.
        EXPECT_TRUE(log.contains(std::string("[Database::loadGame] DATA: ") + c.text));
    }
}

TEST_F(DatabaseTest, FirstInstallationResetsAndWritesEveryRecordOnce) {
    startBoth();
    std::vector<std::string> expected = {
        "[Database::versionCheck] First Installation.",
        "[Database::Awake] Database is working on Device Mode.",
        "[Database::loadGame] SaveData.Length: 2",
        "[Database::loadGame] loadedFileNum = 0 reset() will be called",
        "[DataSO::reset]",
        "[Database::saveGame] SaveData.Length: 2",
        "[Database::saveGame] persistent data path: " + file("DataSO_0.sdata"),
        "[Database::saveGame] path '" + dir + "/savedata/' does not exist. Try to create...",
        "[Database::saveGame] DATA: " + kResetText,
        "[Database::saveGame] persistent data path: " + file("GameStateSO_1.sdata"),
        "[Database::saveGame] DATA: {}",
        "[Database::saveGame] Total 2 files are saved.",
        "[Database::loadGame] Total files are loaded: 0",
    };
    // Compares the complete log in order, so an added, missing or moved message fails here. The
    // folder message comes once, for the first record, and the closing load count stays 0 although
    // the reset records have been written.
    std::vector<std::string> lines;
    for (auto& l : log.lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(data->level, 1);
    EXPECT_TRUE(data->sound);
    // Durable writes leave no temporaries behind; each file has its backup.
    EXPECT_EQ(savedFiles(), (std::vector<std::string>{"DataSO_0.sdata", "DataSO_0.sdata.backup", "GameStateSO_1.sdata",
                                                      "GameStateSO_1.sdata.backup"}));
}

TEST_F(DatabaseTest, EqualStoredVersionLoadsWithoutMigration) {
    data->version = 120000;
    storeText("DataSO_0.sdata", R"({"level":4,"version":120000})");
    auto& managerObject = rt::GameObject::create("Migrations");
    auto& manager = managerObject.addComponent<DBMigrationManager>();
    // V121 is newer than the stored 120000, yet must not run either: the versions are compared
    // first, and equal ones start no migration at all, whatever steps are listed.
    manager.stepTemplate() = {"V119", "V121", "V120"};
    startBoth(&manager);
    EXPECT_TRUE(log.contains("[Database::versionCheck] Version: '120000' Version(Major 3 Digits): '120'"));
    EXPECT_FALSE(log.contains("[Database::migrateDB] Migration started."));
    EXPECT_TRUE(gStepTrace.empty());
    EXPECT_EQ(data->level, 4);
    EXPECT_TRUE(log.contains("[Database::loadGame] Total files are loaded: 1"));
}

TEST_F(DatabaseTest, OlderStoredVersionRunsNewerStepsInOrder) {
    data->version = 120000;
    const std::string stored = R"({"level":4,"version":119500})";
    storeText("DataSO_0.sdata", stored);
    storeText("GameStateSO_1.sdata", "{}");
    auto& managerObject = rt::GameObject::create("Migrations");
    auto& manager = managerObject.addComponent<DBMigrationManager>();
    // Out of order on purpose. From the stored 119500 only steps above 119 count, so V119 drops
    // out, VX has no number, and V120 must come before V121.
    manager.stepTemplate() = {"V119", "V121", "VX", "V120"};
    startBoth(&manager);

    // Each file goes through all its steps before the next file starts. V121 runs as well although
    // the record's version is 120000, so the build's version sets no upper limit on the steps.
    EXPECT_EQ(gStepTrace, (std::vector<std::string>{"V120 DataSO", "V121 DataSO", "V120 GameStateSO", "V121 GameStateSO"}));
    EXPECT_TRUE(log.contains("[Database::versionCheck] UPDATE NEEDED! From Version 'v119500' To Version: 'v120000' "));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[DBMigrationManager::initialize] step 'VX' has no version number: 'X' is not a decimal integer"));
    // The text is logged before the steps change it, so the old save can still be read from the
    // log after the migration.
    EXPECT_TRUE(log.contains("[DBMigrationManager::migrate] Original Data: '" + stored + "'"));
    EXPECT_TRUE(log.contains("[DBMigrationManager::migrate] Migrated to Version: 'V121' Filename: 'DataSO' Json: "
                             R"({"level":4,"version":121000})"));
    EXPECT_TRUE(log.contains("[DBMigrationManager::release] Released."));
    EXPECT_TRUE(log.contains("[Database::migrateDB] Total 2 files are updated!"));
    // The migrated text is what was stored and then loaded.
    EXPECT_EQ(storedText("DataSO_0.sdata"), R"({"level":4,"version":121000})");
    EXPECT_EQ(data->version, 121000);
    EXPECT_EQ(data->level, 4);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    // Destroyed objects leave the scene with the frame, so one tick has to pass before the object
    // that carried the steps can be looked up and found gone.
    rt::Runtime::current().tick();
    EXPECT_EQ(rt::GameObject::find("MigrationSteps"), nullptr);
}

TEST_F(DatabaseTest, FailedMigrationLeavesEachFileAsItWas) {
    // A build version of 130000 against a stored 120000 makes V125 due, and that step throws
    // because it does not override migration().
    data->version = 130000;
    const std::string stored = R"({"level":2,"version":120000})";
    storeText("DataSO_0.sdata", stored);  // GameStateSO_1 is missing
    auto& manager = rt::GameObject::create("Migrations").addComponent<DBMigrationManager>();
    manager.stepTemplate() = {"V125"};
    startBoth(&manager);
    auto errors = log.texts(LogLevel::Error);
    // Two errors, one for each record: the failing step on the first file does not keep the
    // migration from trying the second.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "[Database::migrateDB] Error: [BaseMigration::migration] not implemented in step 'V125'");
    EXPECT_EQ(errors[1], "[Database::migrateDB] Error: cannot read '" + file("GameStateSO_1.sdata") +
                             "': No such file or directory");
    // The old text stays on disk and is then loaded in its old form, so the player keeps level 2
    // although the migration failed.
    EXPECT_EQ(storedText("DataSO_0.sdata"), stored);
    EXPECT_EQ(data->level, 2);
}

TEST_F(DatabaseTest, EmptyVersionFileCountsAsFirstInstallation) {
    store("DataSO_0.sdata", {});
    auto& db = startBoth();
    log.clear();
    // Emptied again because startup may have put a full file in place of the first one. The direct
    // call below then surely meets a file of length 0.
    store("DataSO_0.sdata", {});
    EXPECT_EQ(db.getPreviousVersionNumber(), 0);
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{"[Database::getPreviousVersionNumber] file.Length = 0 "}));
}

TEST_F(DatabaseTest, SaveRecreatesDeletedFolder) {
    auto& db = startBoth();
    // Removes the whole data folder, not just savedata, so the save has to create the missing
    // parent as well.
    fs::remove_all(dir);
    data->level = 12;
    log.clear();
    db.saveGame();
    // Two records are saved but the message comes once: the folder made for the first is there for
    // the second.
    EXPECT_EQ(count("[Database::saveGame] path '" + dir + "/savedata/' does not exist. Try to create..."), 1);
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    EXPECT_EQ(savedFiles(), (std::vector<std::string>{"DataSO_0.sdata", "DataSO_0.sdata.backup", "GameStateSO_1.sdata",
                                                      "GameStateSO_1.sdata.backup"}));
    EXPECT_EQ(rt::Json::parse(storedText("DataSO_0.sdata"))["level"], 12);
}

// A record whose file and backup already hold its bytes is not written again
// (the same file stays in place); a changed record, or one whose backup
// differs, is.
TEST_F(DatabaseTest, SaveWritesOnlyRecordsWhoseFilesDiffer) {
    auto& db = startBoth();
    // A rewrite puts a new file in place, made while the old one still existed.
    auto inode = [&](const std::string& name) {
        struct stat st {};
        // A file that cannot be examined gives 0, so a missing one compares unequal to the number
        // of a real file.
        return ::stat(file(name).c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto stateFile = inode("GameStateSO_1.sdata"), stateBackup = inode("GameStateSO_1.sdata.backup");
    const auto dataFile = inode("DataSO_0.sdata");
    // Only DataSO changes, so its file must be replaced while both GameStateSO files keep their
    // inode numbers.
    data->level = 7;
    db.saveGame();
    EXPECT_EQ(inode("GameStateSO_1.sdata"), stateFile);
    EXPECT_EQ(inode("GameStateSO_1.sdata.backup"), stateBackup);
    EXPECT_NE(inode("DataSO_0.sdata"), dataFile);
    EXPECT_EQ(rt::Json::parse(storedText("DataSO_0.sdata"))["level"], 7);

    // The main file still matches the record here. Looking at that file alone would skip the write
    // and leave the backup broken.
    store("GameStateSO_1.sdata.backup", bytesOf("damaged"));
    db.saveGame();
    EXPECT_EQ(Storage::readAllBytes(file("GameStateSO_1.sdata.backup")), Storage::readAllBytes(file("GameStateSO_1.sdata")));
}

TEST_F(DatabaseTest, UnwritableFileIsReportedAndOthersStillSave) {
    auto& db = startBoth();
    // The file has to go first, as a folder cannot be created under a name that is taken.
    fs::remove(file("DataSO_0.sdata"));
    fs::create_directory(file("DataSO_0.sdata"));  // a folder in the file's place cannot be replaced
    log.clear();
    db.saveGame();
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[Database::saveGame] Error: cannot write '" + file("DataSO_0.sdata") + "'", 0), 0u) << errors[0];
    EXPECT_TRUE(log.contains("[Database::saveGame] Total 2 files are saved."));
    EXPECT_TRUE(fs::is_regular_file(file("GameStateSO_1.sdata")));
}

TEST_F(DatabaseTest, DesignerRecordsHoldTheBuildVersionAndResetValues) {
    auto progress = rt::Assets::load<DataSO>("data/save/data");
    auto gameState = rt::Assets::load<GameStateSO>("data/save/game_state");
    EXPECT_EQ(progress->version, 100000);
    // Ties the asset to reset(): a changed value, or a field declared in another place, makes the
    // two texts differ.
    EXPECT_EQ(toJsonText(*progress), kResetText);  // declared order, as stored
    EXPECT_EQ(toJsonText(*gameState), "{}");
}

TEST(BaseScriptableObjectTest, FieldsByName) {
    DataSO d;
    // Indexing by name gives access to the member itself, so the assignment shows up in d.money.
    d["money"] = 25;
    EXPECT_EQ(d.money, 25);
    EXPECT_EQ(rt::Json(d["money"]), 25);
    // An unknown name throws instead of adding a field, and a value of the wrong type throws
    // before anything is stored, so level is still 0 at the end.
    EXPECT_THROW(d["gems"] = 1, std::out_of_range);
    EXPECT_THROW(d["level"] = "x", rt::DocumentError);
    EXPECT_EQ(d.level, 0);
}

} // namespace

namespace {

// Changes a copy, leaving the good bytes usable for the next damage. `at` must lie inside `b`,
// because the index is not checked.
Bytes withByte(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

TEST_F(DatabaseTest, DamagedNewestLoadsItsBackupAndEveryDamagedCopyIsKept) {
    auto& db = startBoth();
    data->level = 9;
    db.saveGame();
    data->level = 10;
    db.saveGame();
    const Bytes good = Storage::readAllBytes(file("DataSO_0.sdata"));
    // After a save the backup equals the new file; it is not the save before. That is why level
    // 10, not 9, comes back below.
    ASSERT_EQ(Storage::readAllBytes(file("DataSO_0.sdata.backup")), good);

    // Two different damages, then the first again: two copies, each under its own name.
    const Bytes damages[] = {withByte(good, 0, 0x42), withByte(good, 17, 0x07), withByte(good, 0, 0x42)};
    for (const Bytes& damaged : damages) {
        // A new runtime on the same folder, as if the game were started again. The folder is not
        // cleared, so damaged copies add up over the three rounds.
        rt::Runtime::create({.fixedStep = true});
        log.clear();
        data = std::make_shared<DataSO>();
        data->version = 100000;
        // The new record starts at level 1, so a 10 can only have come from the disk.
        data->level = 1;
        store("DataSO_0.sdata", damaged);
        startBoth();
        EXPECT_EQ(data->level, 10);  // no progress lost
        auto errors = log.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("[Database::loadGame] Error: damaged save file '" + file("DataSO_0.sdata") + "'", 0), 0u)
            << errors[0];
        EXPECT_TRUE(log.contains(LogLevel::Warning, "[Database::loadGame] '" + file("DataSO_0.sdata") +
                                                        "' could not be loaded; loaded its backup '" +
                                                        file("DataSO_0.sdata.backup") + "' instead"));
        EXPECT_EQ(Storage::readAllBytes(file("DataSO_0.sdata")), good);  // put back in place
    }
    EXPECT_EQ(Storage::readAllBytes(file("DataSO_0.sdata.damaged")), damages[0]);
    EXPECT_EQ(Storage::readAllBytes(file("DataSO_0.sdata.damaged.2")), damages[1]);
    // The third damage has the same bytes as the first, which are already kept, so no further copy
    // is made.
    EXPECT_FALSE(fs::exists(file("DataSO_0.sdata.damaged.3")));

    // Both copies damaged: the record keeps its asset values, nothing is reset over the save.
    rt::Runtime::create({.fixedStep = true});
    data = std::make_shared<DataSO>();
    data->level = 3;
    // Damaged bytes go into both files. GameStateSO still loads, which makes the total 1 and keeps
    // the reset from running.
    store("DataSO_0.sdata", damages[1]);
    store("DataSO_0.sdata.backup", damages[0]);
    startBoth();
    EXPECT_EQ(data->level, 3);
    EXPECT_TRUE(log.contains("[Database::loadGame] Total files are loaded: 1"));
}

// Numbers a field's type cannot hold are damage, not values to wrap or truncate; so
// are values no game writes (a level below 1, a version newer than the build's).
TEST_F(DatabaseTest, OutOfRangeNumbersAreDamagedFields) {
    // 4294967301 is 2^32 + 5 and would turn into a believable level 5 if it were wrapped to 32
    // bits. -2147483648 fits the type and so fails only on the level rule, while 7.0 has no
    // fraction and loads as 7. 9223372036854775808 is 2^63, one more than a signed 64-bit field
    // holds.
    struct Case {
        const char* text;
        int level;           // after loading (3 is the asset value)
        const char* reason;  // empty: loads
    } cases[] = {
        {R"({"level":4294967301})", 3, "field 'level': 4294967301 is out of range (-2147483648 to 2147483647)"},
        {R"({"level":2147483648})", 3, "field 'level': 2147483648 is out of range"},
        {R"({"level":-2147483649})", 3, "field 'level': -2147483649 is out of range"},
        {R"({"level":3e9})", 3, "field 'level': 3000000000.0 is out of range"},
        {R"({"level":1e300})", 3, "field 'level': 1e+300 is out of range"},
        {R"({"level":2.5})", 3, "field 'level': expected an integer, found 2.5"},
        {R"({"level":-2147483648})", 3, "field 'level': -2147483648 is below the first level, 1"},
        {R"({"level":-1})", 3, "field 'level': -1 is below the first level, 1"},
        {R"({"level":0})", 3, "field 'level': 0 is below the first level, 1"},
        {R"({"level":1})", 1, ""},
        {R"({"level":2147483647})", 2147483647, ""},
        {R"({"level":4,"version":100001})", 3, "field 'version': 100001 is newer than this build's data version 100000"},
        {R"({"level":4,"version":100000})", 4, ""},
        {R"({"level":7.0})", 7, ""},
        {R"({"level":5,"firstLaunchTime":9223372036854775808})", 3, "field 'firstLaunchTime': 9223372036854775808 is out of range"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        rt::Runtime::create({.fixedStep = true});
        log.clear();
        data = std::make_shared<DataSO>();
        data->level = 3;
        data->version = 100000;
        storeText("DataSO_0.sdata", c.text);
        storeText("GameStateSO_1.sdata", "{}");  // one record loads, so nothing is reset
        startBoth();
        // Where a later field is bad, the good level before it is dropped too: level 5 with an
        // oversized firstLaunchTime leaves 3.
        EXPECT_EQ(data->level, c.level);
        auto errors = log.texts(LogLevel::Error);
        if (*c.reason) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

// A data folder that cannot take saves: the game goes on, the terminal hears of it once.
TEST_F(DatabaseTest, StorageThatCannotSaveIsReportedOnceOnTheTerminal) {
    struct Case {
        const char* kind;
        void (*spoil)(const std::string& dir);
    } cases[] = {
        {"savedata is a file", [](const std::string& d) { std::ofstream(d + "/savedata") << "x"; }},
        {"the save file is a folder", [](const std::string& d) { fs::create_directories(d + "/savedata/DataSO_0.sdata"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        rt::Runtime::create({.fixedStep = true});
        fs::remove_all(dir + "/savedata");
        c.spoil(dir);
        log.clear();
        rt::Log::setStderrEnabled(true);
        // With Info lines held back from the terminal, whatever is captured there is a warning or
        // an error, and the newline count below means something.
        rt::Log::setMinimumLevel(LogLevel::Warning);
        ::testing::internal::CaptureStderr();
        auto& db = startBoth();
        data->level = 5;
        db.saveGame();
        db.saveGame();
        std::string terminal = ::testing::internal::GetCapturedStderr();
        rt::Log::setStderrEnabled(false);
        // SetUp does not set the minimum level, so it is put back here, or later tests would run
        // with the raised one.
        rt::Log::setMinimumLevel(LogLevel::Info);
        EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '\n'), 1) << terminal;
        EXPECT_EQ(terminal.rfind("error: [Database::", 0), 0u) << terminal;
        // Startup and the two explicit saves each fail at least once, hence three or more errors
        // in the log against a single line on the terminal.
        EXPECT_GE(log.texts(LogLevel::Error).size(), 3u);  // the log file still has every failure
        EXPECT_EQ(data->level, 5);
        // The run must not end as if the progress were kept.
        EXPECT_EQ(SaveRunState::failure().rfind("could not save the progress: ", 0), 0u) << SaveRunState::failure();
        EXPECT_NE(SaveRunState::failure().find(file("DataSO_0.sdata")), std::string::npos) << SaveRunState::failure();
    }
    // A save that reaches the disk again clears it.
    fs::remove_all(dir + "/savedata");
    // The `db` reference ended with the loop, so the database of the last case is reached through
    // instance(). With the blocking folder gone, its save can create savedata afresh.
    Database::instance()->saveGame();
    EXPECT_EQ(SaveRunState::failure(), "");
}

// A newest file gone with its backup still there: the backup is the progress, and the
// log says which file was used.
TEST_F(DatabaseTest, MissingNewestFileLoadsItsBackup) {
    // Only the backup is stored for DataSO. The version check has to find its version there too,
    // or the start would count as a first installation.
    storeText("DataSO_0.sdata.backup", R"({"level":4,"version":100000})");
    storeText("GameStateSO_1.sdata", "{}");
    startBoth();
    EXPECT_EQ(data->level, 4);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "[Database::loadGame] '" + file("DataSO_0.sdata") +
                                                    "' is missing; loaded its backup '" + file("DataSO_0.sdata.backup") +
                                                    "' instead"));
    EXPECT_EQ(storedText("DataSO_0.sdata"), R"({"level":4,"version":100000})");  // put back in place
    EXPECT_TRUE(log.contains("[Database::versionCheck] Version: '100000' Version(Major 3 Digits): '100'"));
}

TEST(DBMigrationManagerTest, MajorVersionIsTheSixDigitFormsLeadingThree) {
    struct Case {
        // Numbers of up to six digits lose their last three, so 99000 gives 99 and 42 gives 0. A
        // longer one is cut to its leading three digits: 1234567 gives 123, not 1234.
        long long version, major;
    } cases[] = {{119500, 119}, {100000, 100}, {999999, 999}, {99000, 99}, {5000, 5}, {42, 0}, {1234567, 123}};
    for (auto& c : cases) EXPECT_EQ(DBMigrationManager::bringThreeDigitsVersion(c.version), c.major) << c.version;
}

} // namespace
