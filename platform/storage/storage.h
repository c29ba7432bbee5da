// Files and folders of the per-user data folder, and durable writes.
//
// The data folder is "$XDG_DATA_HOME/<name>" (or "~/.local/share/<name>"), the name
// being the one the game registers with setAppName; --data-dir overrides it through
// setDataPath. Paths are plain strings
// without a trailing slash, because callers build file names by concatenation
// (dataPath() + "/savedata/...").
//
// durableWrite replaces a file atomically: the new content goes to a temporary file
// ".<name>.tmp-<pid>-<n>" in the same folder, is flushed to disk, renamed over the
// target, and the folder entry is flushed too. A crash leaves either the old or the
// new file, plus at worst a temporary that listings skip and cleanTemporaryFiles
// removes (done automatically the first time a folder is written durably and on
// every listing).
//
// Every failure throws StorageError carrying the path and the system's reason.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class StorageError : public std::runtime_error {
public:
    // Message: "cannot <action> '<path>': <reason>".
    StorageError(std::string_view action, const std::string& path, std::string_view reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
private:
    std::string path_;
    std::string reason_;
};

using Bytes = std::vector<std::uint8_t>;

class Storage {
public:
    // The per-user data folder, created when missing.
    static std::string dataPath();
    // Overrides the data folder (made absolute); an empty path restores the default.
    static void setDataPath(const std::string& path);
    // The game's folder name under the per-user application folder.
    static void setAppName(const std::string& name);
    // The name set by setAppName ("" before it).
    static std::string appName();
    // The default folder from the environment, without creating it (a StorageError
    // before setAppName).
    static std::string defaultDataPath();
    // Bumped whenever setDataPath is called, so caches tied to the folder can reload.
    static std::uint64_t dataPathGeneration();

    static bool exists(const std::string& path);
    static bool isFile(const std::string& path);
    static bool isDirectory(const std::string& path);
    static void createDirectories(const std::string& path);
    // A file or an empty folder; false when nothing was there.
    static bool remove(const std::string& path);
    // A file or a whole folder tree; the number of entries removed.
    static std::uintmax_t removeAll(const std::string& path);
    // Names (not paths) of the regular files / sub-folders, sorted, temporaries left out.
    static std::vector<std::string> listFiles(const std::string& folder);
    static std::vector<std::string> listDirectories(const std::string& folder);
    static std::uintmax_t fileSize(const std::string& path);

    static Bytes readAllBytes(const std::string& path);
    static std::string readAllText(const std::string& path);

    // Plain writes: create or truncate. Not atomic; use durableWrite for saves.
    static void writeAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
    static void writeAllText(const std::string& path, std::string_view text);
    static void appendText(const std::string& path, std::string_view text);
    // Writes from offset 0, creating the file when missing, without shortening it:
    // a shorter content leaves the old tail behind.
    static void writeAtStart(const std::string& path, std::span<const std::uint8_t> bytes);

    static void durableWrite(const std::string& path, std::span<const std::uint8_t> bytes);
    // Called right after the temporary is created, after its bytes are written and
    // after the rename, so crash tests can stop a process exactly there. Null: none.
    enum class DurableStep { Created, Written, Renamed };
    static void setDurableStepHook(void (*hook)(DurableStep));
    static void durableWriteText(const std::string& path, std::string_view text);
    // Keeps a damaged file's bytes beside it under a name of its own ("<path>.damaged",
    // then ".damaged.2", ...), never overwriting an earlier copy; the same bytes are
    // kept once. Returns the copy's path.
    static std::string keepDamagedCopy(const std::string& path, std::span<const std::uint8_t> bytes);

    // Removes temporaries left by interrupted durable writes of dead processes;
    // returns how many. A missing folder has none.
    static int cleanTemporaryFiles(const std::string& folder);
    // ".<name>.tmp-<pid>-<n>"
    static bool isTemporaryFileName(std::string_view name);

    // In the browser the data folder is this folder, kept in IndexedDB: loaded before the
    // program starts (browser_storage.js) and saved back after every durable write, so a
    // closed tab keeps progress. Saving runs in the background; a failure (a full quota)
    // is logged and the game goes on. Elsewhere syncBrowserStorage does nothing.
    static constexpr const char* browserDataPath() { return "/data"; }
    static void syncBrowserStorage();
};

} // namespace rt
