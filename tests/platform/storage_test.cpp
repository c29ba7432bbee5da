/*
 * Runs the storage functions, the key-value store kept in prefs.json and the log file sink against
 * real temporary folders. The fixture makes a fresh folder the data folder, so the store's file
 * lands beside the files a test writes itself and raw directory listings can show what was left
 * behind. Failures are provoked through the file system, the environment or a process limit, and
 * compared by their full message. The store works from memory between save and reload, so tests
 * call both to check what reached the disk.
 */
#include "temp_dir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/log/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"

namespace fs = std::filesystem;
using rt::KeyValueStore;
using rt::Storage;
using rt::StorageError;

namespace {

// Every test gets its own folder and uses it as the data folder.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = jrtest::makeTempDir("storage");
        Storage::setDataPath(dir);
    }
    // The override is dropped before the folder is deleted, so the data path does not keep
    // pointing at a removed folder.
    void TearDown() override {
        Storage::setDataPath("");
        fs::remove_all(dir);
    }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // Raw directory content, hidden files included.
    std::vector<std::string> rawEntries() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with fixed
        // lists.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir;
};

// Turns a StorageError into its text. Any other exception passes through and fails the test, and
// the fixed text for success cannot be mistaken for a real message.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const StorageError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(StorageTest, DurableWriteReplacesContentAndLeavesNoTemporary) {
    // The old content is longer than the new, so a write over it in place would leave a tail and
    // fail the comparison.
    Storage::writeAllText(at("save.dat"), "old content that is longer");
    Storage::durableWriteText(at("save.dat"), "new");
    EXPECT_EQ(Storage::readAllText(at("save.dat")), "new");
    Storage::durableWrite(at("fresh.bin"), rt::Bytes{0, 1, 2, 255});
    EXPECT_EQ(Storage::readAllBytes(at("fresh.bin")), (rt::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(rawEntries(), (std::vector<std::string>{"fresh.bin", "save.dat"}));
}

TEST_F(StorageTest, LeftoverTemporariesAreSkippedAndRemovedOnlyWhenTheirWriterIsGone) {
    Storage::writeAllText(at("prefs.json"), "{}");
    const std::string deadWriter = ".prefs.json.tmp-999999999-3";  // above any pid_max
    // Carries this process's own id, as a file left by an earlier process with the same id would.
    // It must be swept although a process with that id is alive.
    const std::string ownCrash = ".save.dat.tmp-" + std::to_string(::getpid()) + "-0";
    const std::string liveWriter = ".save.dat.tmp-1-7";              // pid 1 is always alive
    for (auto& name : {deadWriter, ownCrash, liveWriter}) Storage::writeAllText(at(name), "partial");

    // Listing also sweeps: the files of the dead writer and of this process are deleted, while
    // that of the live writer stays on disk but is hidden from the result.
    EXPECT_EQ(Storage::listFiles(dir), (std::vector<std::string>{"prefs.json"}));
    EXPECT_EQ(rawEntries(), (std::vector<std::string>{liveWriter, "prefs.json"}));

    // The first durable write into a folder sweeps it too.
    Storage::writeAllText(at(deadWriter), "partial");
    Storage::durableWriteText(at("prefs.json"), "{\"a\":1}");
    EXPECT_FALSE(Storage::exists(at(deadWriter)));
    EXPECT_EQ(Storage::readAllText(at("prefs.json")), "{\"a\":1}");
}

TEST(StorageNames, TemporaryFileNames) {
    struct Case { const char* name; bool temporary; };
    // A match needs a leading dot, a name before ".tmp-" and digits on both sides of the last
    // dash. The false rows each break one of these: no dot, no second number, no first number, a
    // letter for a number, no name, no suffix at all.
    for (auto c : {Case{".a.tmp-12-0", true}, Case{".save.dat.tmp-4242-17", true}, Case{"a.tmp-12-0", false},
                   Case{".a.tmp-12-", false}, Case{".a.tmp--3", false}, Case{".a.tmp-x-3", false},
                   Case{".tmp-1-2", false}, Case{".hidden", false}})
        EXPECT_EQ(Storage::isTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST_F(StorageTest, DurableWriteFailureNamesThePathAndKeepsTheOldFile) {
    Storage::writeAllText(at("blocker"), "a regular file");
    Storage::createDirectories(at("folder"));
    struct Case { std::string path; const char* reason; };
    // The three targets fail for different reasons: a parent that is a regular file, a target that
    // is itself a folder, and a parent that does not exist. The last shows that a durable write
    // does not create missing folders.
    for (const auto& c : {Case{at("blocker/save.dat"), "Not a directory"},
                          Case{at("folder"), "Is a directory"},
                          Case{at("missing/save.dat"), "No such file or directory"}}) {
        try {
            Storage::durableWriteText(c.path, "data");
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const StorageError& e) {
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(std::string(e.what()), "cannot write '" + c.path + "': " + c.reason);
        }
    }
    EXPECT_EQ(Storage::readAllText(at("blocker")), "a regular file");
    EXPECT_TRUE(Storage::isDirectory(at("folder")));
    EXPECT_EQ(rawEntries(), (std::vector<std::string>{"blocker", "folder"}));
}

TEST_F(StorageTest, FailedWriteMidwayRemovesTheTemporaryAndKeepsTheOldFile) {
    // Root ignores permissions but not the file size limit, so that makes the write fail.
    Storage::writeAllText(at("save.dat"), "old");
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that Storage can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards. At 16 bytes, the 4096 byte write cannot complete.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is captured first and checked later, so the limit and the signal handler are
    // restored before any expectation runs or prints.
    std::string message = messageOf([&] { Storage::durableWriteText(at("save.dat"), std::string(4096, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, "cannot write '" + at("save.dat") + "': File too large");
    EXPECT_EQ(Storage::readAllText(at("save.dat")), "old");
    EXPECT_EQ(rawEntries(), (std::vector<std::string>{"save.dat"}));
}

TEST_F(StorageTest, FileAndFolderOperations) {
    Storage::createDirectories(at("savedata/deep"));
    EXPECT_TRUE(Storage::isDirectory(at("savedata/deep")));
    Storage::writeAllText(at("savedata/b.sdata"), "bb");
    Storage::writeAllText(at("savedata/a.sdata"), "a");
    Storage::appendText(at("savedata/a.sdata"), "+more");
    // Each listing returns bare names of one kind: "deep" is missing from the files, and the two
    // files are missing from the folders.
    EXPECT_EQ(Storage::listFiles(at("savedata")), (std::vector<std::string>{"a.sdata", "b.sdata"}));
    EXPECT_EQ(Storage::listDirectories(at("savedata")), (std::vector<std::string>{"deep"}));
    // One byte written plus the five of "+more" make 6.
    EXPECT_EQ(Storage::fileSize(at("savedata/a.sdata")), 6u);
    EXPECT_TRUE(Storage::isFile(at("savedata/a.sdata")));
    EXPECT_FALSE(Storage::isFile(at("savedata")));

    // Writing at the start without shortening leaves the old tail behind.
    Storage::writeAtStart(at("save.dat"), rt::Bytes{'L', 'O', 'N', 'G', '!'});
    Storage::writeAtStart(at("save.dat"), rt::Bytes{'a', 'b'});
    EXPECT_EQ(Storage::readAllText(at("save.dat")), "abNG!");

    EXPECT_TRUE(Storage::remove(at("save.dat")));
    // Removing a file that is already gone returns false and does not throw.
    EXPECT_FALSE(Storage::remove(at("save.dat")));
    // The count covers the two files, the folder "deep" and "savedata" itself: 4.
    EXPECT_EQ(Storage::removeAll(at("savedata")), 4u);
    EXPECT_FALSE(Storage::exists(at("savedata")));
}

TEST_F(StorageTest, ErrorsNameThePathAndTheReason) {
    Storage::writeAllText(at("file"), "x");
    struct Case { std::function<void()> call; std::string message; };
    // "file" is a regular file, so using it as a folder gives "Not a directory", while reading the
    // folder `dir` as text gives "Is a directory". The verb in each message depends on the
    // operation.
    const std::vector<Case> cases = {
        {[&] { Storage::readAllBytes(at("nope")); }, "cannot read '" + at("nope") + "': No such file or directory"},
        {[&] { Storage::readAllText(dir); }, "cannot read '" + dir + "': Is a directory"},
        {[&] { Storage::fileSize(at("nope")); }, "cannot read size of '" + at("nope") + "': No such file or directory"},
        {[&] { Storage::createDirectories(at("file")); }, "cannot create folder '" + at("file") + "': Not a directory"},
        {[&] { Storage::listFiles(at("nope")); }, "cannot list '" + at("nope") + "': No such file or directory"},
        {[&] { Storage::writeAllText(at("file/x"), "y"); }, "cannot write '" + at("file/x") + "': Not a directory"},
    };
    for (auto& c : cases) EXPECT_EQ(messageOf(c.call), c.message);
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    // The value is copied because a later setenv may invalidate the pointer from getenv. `had`
    // keeps a variable that was unset apart from one that was set to an empty value.
    explicit EnvGuard(const char* n) : name(n) {
        if (const char* v = std::getenv(n)) old = v, had = true;
    }
    // A variable that did not exist before is removed again rather than left empty. `name` is only
    // a pointer, so it must outlive the guard, as the literals used here do.
    ~EnvGuard() { had ? ::setenv(name, old.c_str(), 1) : ::unsetenv(name); }
    const char* name;
    std::string old;
    bool had = false;
};

TEST_F(StorageTest, DataPathFollowsTheEnvironmentAndTheOverride) {
    // Both guards are made before the first setenv, so they hold the real values and restore them
    // however the test body ends.
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    // An override would take precedence over the environment, so the one from SetUp is cleared
    // first.
    Storage::setDataPath("");
    ::setenv("XDG_DATA_HOME", (dir + "/xdg/").c_str(), 1);
    // The folder is named by the game, never by the runtime.
    Storage::setAppName("");
    EXPECT_EQ(messageOf([] { Storage::defaultDataPath(); }),
              "cannot find 'the data folder': no application name was set");
    Storage::setAppName("a-game");
    // The trailing slash in XDG_DATA_HOME does not lead to a double one in the path, and asking
    // for the path also creates the folder.
    EXPECT_EQ(Storage::dataPath(), dir + "/xdg/a-game");
    EXPECT_TRUE(Storage::isDirectory(dir + "/xdg/a-game"));

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    // Without XDG_DATA_HOME the path falls back to .local/share under HOME.
    EXPECT_EQ(Storage::defaultDataPath(), dir + "/home/.local/share/a-game");

    auto before = Storage::dataPathGeneration();
    // Trailing slashes are trimmed from an override too. The generation must grow with the change,
    // but by how much is left open.
    Storage::setDataPath(dir + "/custom//");
    EXPECT_GT(Storage::dataPathGeneration(), before);
    EXPECT_EQ(Storage::dataPath(), dir + "/custom");
    // Removed while running: created again on the next use.
    fs::remove_all(dir + "/custom");
    EXPECT_EQ(Storage::dataPath(), dir + "/custom");
    EXPECT_TRUE(Storage::isDirectory(dir + "/custom"));
}

TEST_F(StorageTest, KeyValueRoundTripAcrossReloadAndFolderChange) {
    KeyValueStore::setInt("TimeBasedAction_dailyFREQUENCYLEVEL_BASED", 5);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    KeyValueStore::setInt("negative", -2147483647 - 1);
    KeyValueStore::setFloat("volume", 0.3f);
    KeyValueStore::setString("name", "jelly");
    KeyValueStore::save();
    EXPECT_EQ(rawEntries(), (std::vector<std::string>{"prefs.json"}));

    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getInt("TimeBasedAction_dailyFREQUENCYLEVEL_BASED"), 5);
    EXPECT_EQ(KeyValueStore::getInt("negative"), -2147483647 - 1);
    // 0.3f has no exact binary value, so this equality holds only if the file stores enough digits
    // to restore the same float.
    EXPECT_EQ(KeyValueStore::getFloat("volume"), 0.3f);
    EXPECT_EQ(KeyValueStore::getString("name"), "jelly");
    EXPECT_EQ(KeyValueStore::keys().size(), 4u);

    // Another folder is another store; unsaved changes are dropped on a switch.
    KeyValueStore::setInt("unsaved", 1);
    Storage::setDataPath(dir + "/other");
    EXPECT_FALSE(KeyValueStore::hasKey("TimeBasedAction_dailyFREQUENCYLEVEL_BASED"));
    EXPECT_EQ(KeyValueStore::getInt("missing", 7), 7);
    // The earlier values come back without a call to reload, so a change of folder alone makes the
    // store read the new folder's file.
    Storage::setDataPath(dir);
    EXPECT_EQ(KeyValueStore::getInt("TimeBasedAction_dailyFREQUENCYLEVEL_BASED"), 5);
    EXPECT_FALSE(KeyValueStore::hasKey("unsaved"));
}

TEST_F(StorageTest, KeyValueTypesDeletionAndClearing) {
    KeyValueStore::setInt("a", 1);
    KeyValueStore::setFloat("b", 2.0f);
    KeyValueStore::setString("c", "3");
    // One namespace: a getter of another type gives its default.
    EXPECT_EQ(KeyValueStore::getInt("b", -1), -1);
    EXPECT_EQ(KeyValueStore::getFloat("a", -1.0f), -1.0f);
    EXPECT_EQ(KeyValueStore::getString("a", "none"), "none");
    // Setting a key again replaces its type as well: "b" was a float, and the int getter now finds
    // it.
    KeyValueStore::setInt("b", 4);
    EXPECT_EQ(KeyValueStore::getInt("b"), 4);

    KeyValueStore::deleteKey("a");
    KeyValueStore::save();
    KeyValueStore::reload();
    // Read back after save and reload, so the deletion is checked in the file and not just in
    // memory.
    EXPECT_EQ(KeyValueStore::keys(), (std::vector<std::string>{"b", "c"}));

    KeyValueStore::deleteAll();
    KeyValueStore::save();
    KeyValueStore::reload();
    EXPECT_TRUE(KeyValueStore::keys().empty());
    // A cleared store is still written, as an empty object, and the file is not deleted.
    EXPECT_EQ(Storage::readAllText(at("prefs.json")), "{}\n");
}

TEST_F(StorageTest, DamagedStoreIsLoggedKeptAsideAndStartsEmpty) {
    // Each text is damaged differently: an object cut short, an array at the top level, a boolean
    // value, a number beyond the int range, and an empty file.
    const std::vector<std::string> damaged = {"{\"level\": 3", "[1, 2]", "{\"a\": true}", "{\"a\": 99999999999}", ""};
    for (const auto& content : damaged) {
        SCOPED_TRACE(content);
        Storage::writeAllText(at("prefs.json"), content);
        // Reload only discards what is in memory; the file is read at the next access. The capture
        // can therefore start afterwards and still see the error, which hasKey sets off.
        KeyValueStore::reload();
        rt::LogCapture log;
        EXPECT_FALSE(KeyValueStore::hasKey("level"));
        auto errors = log.texts(rt::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("[KeyValueStore] Error: damaged store file '" + at("prefs.json") + "': ", 0), 0u)
            << errors[0];
        EXPECT_NE(errors[0].find("kept as '" + at("prefs.json.damaged") + "'"), std::string::npos);
        // Each round must find its own content here, so a newer damaged file replaces the one kept
        // from the round before.
        EXPECT_EQ(Storage::readAllText(at("prefs.json.damaged")), content);
        EXPECT_FALSE(Storage::exists(at("prefs.json")));
    }
    // After the damage the store must still accept values and write a new file that loads.
    KeyValueStore::setInt("level", 2);
    KeyValueStore::save();
    KeyValueStore::reload();
    EXPECT_EQ(KeyValueStore::getInt("level"), 2);
}

// The log file is read after a failure: a warning or an error is on disk at
// once, with the information lines before it.
TEST(LogFile, WarningReachesTheFileWithEverythingBefore) {
    const std::string path = jrtest::makeTempDir("logfile") + "/game.log";
    rt::FileSink sink(path);
    sink.write(rt::LogLevel::Info, "[A::b] first");
    sink.write(rt::LogLevel::Warning, "[A::b] second");
    // The sink is still open here, so the text can be in the file only if the warning flushed it,
    // not because closing did.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[info] [A::b] first\n[warning] [A::b] second\n");
}

} // namespace
