/*
 * Finds the data folder and wraps POSIX and std::filesystem calls so that their failures become
 * StorageError. Plain writes go straight to the target, while durableWrite goes through a
 * temporary file, fsync and rename. The process id inside a temporary's name lets a later sweep
 * tell a leftover from a write still under way. One process-wide state holds the folder settings,
 * the list of swept folders and the counters that keep concurrent writes apart. setAppName or
 * setDataPath has to come before the first dataPath call, which otherwise throws.
 */
#include "platform/storage/storage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

StorageError::StorageError(std::string_view action, const std::string& path, std::string_view reason)
    : std::runtime_error("cannot " + std::string(action) + " '" + path + "': " + std::string(reason)),
      path_(path), reason_(reason) {}

namespace {

// The mutex guards the two strings, the generation and sweptFolders. The counters are atomic
// because durableWrite and the sweep use them without the lock.
struct StorageState {
    std::mutex mutex;
    // Empty means that no override is set and defaultDataPath decides.
    std::string overridePath;
    std::string appName;
    std::uint64_t generation = 0;
    // Folders already swept for leftover temporaries in this process.
    std::set<std::string> sweptFolders;
    // Together with the process id it gives two threads writing the same target different
    // temporaries.
    std::atomic<std::uint64_t> tempCounter{0};
    std::atomic<int> writesInFlight{0};
};

StorageState& state() {
    static StorageState s;
    return s;
}

std::string errnoText(int err) { return std::strerror(err); }

[[noreturn]] void fail(std::string_view action, const std::string& path, int err) {
    throw StorageError(action, path, errnoText(err));
}

[[noreturn]] void fail(std::string_view action, const std::string& path, const std::error_code& ec) {
    throw StorageError(action, path, ec.message());
}

// A lone "/" is kept: "/a//" becomes "/a", but "/" stays "/".
std::string stripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// "save.dat" gives ".", "/save.dat" gives "/", and "/a/save.dat" gives "/a".
std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Parses ".<name>.tmp-<pid>-<n>"; returns the pid, or -1 when the name is not a temporary.
long temporaryPid(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return -1;
    // The last marker counts, since the target's own name may contain ".tmp-". For
    // ".prefs.json.tmp-412-7" it is at 11, the rest is "412-7" and the result is 412. A marker
    // below 2 would leave no target name between the dots.
    auto marker = name.rfind(".tmp-");
    if (marker == std::string_view::npos || marker < 2) return -1;
    auto rest = name.substr(marker + 5);
    auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return -1;
    auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    auto pidText = rest.substr(0, dash);
    // At most nine digits, so the number fits a 32-bit pid_t when processAlive casts it.
    if (!allDigits(pidText) || !allDigits(rest.substr(dash + 1)) || pidText.size() > 9) return -1;
    return std::strtol(std::string(pidText).c_str(), nullptr, 10);
}

bool processAlive(long pid) {
    // kill() gives zero and negative ids a different meaning, such as the caller's own process
    // group, so they must not reach it.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void writeFully(int fd, std::span<const std::uint8_t> bytes, std::string_view action, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may accept fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated, not reported.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(action, path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Owns a descriptor so every early throw closes it.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { if (fd >= 0) ::close(fd); }
    int release() { int f = fd; fd = -1; return f; }
};

void closeChecked(Fd& f, std::string_view action, const std::string& path) {
    // Released before closing, so the destructor cannot close the same number again after another
    // thread has been given it. close() can report a write error that was delayed until now, which
    // is why its result is checked.
    if (::close(f.release()) != 0 && errno != EINTR) fail(action, path, errno);
}

// The flags decide the fate of existing content: O_TRUNC empties it, O_APPEND adds after it, and 0
// overwrites from the start and keeps any longer tail.
void plainWrite(const std::string& path, std::span<const std::uint8_t> bytes, int flags, std::string_view action) {
    Fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
    if (f.fd < 0) fail(action, path, errno);
    writeFully(f.fd, bytes, action, path);
    closeChecked(f, action, path);
}

// Only a view: the text must outlive the returned span.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> listEntries(const std::string& folder, bool wantDirectories) {
    Storage::cleanTemporaryFiles(folder);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) fail("list", folder, ec);
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) fail("list", folder, ec);
        std::error_code typeEc;
        // Links are followed, so a link to a folder counts as a folder. An entry whose type cannot
        // be read, such as a broken link, is neither kind and is left out.
        bool isDir = it->is_directory(typeEc);
        bool isReg = it->is_regular_file(typeEc);
        std::string name = it->path().filename().string();
        if (wantDirectories ? isDir : (isReg && !Storage::isTemporaryFileName(name))) names.push_back(name);
    }
    // A failed increment turns the iterator into the end iterator and so ends the loop; without
    // this check a partial list would pass as complete.
    if (ec) fail("list", folder, ec);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void Storage::setAppName(const std::string& name) {
    std::lock_guard lock(state().mutex);
    state().appName = name;
}

std::string Storage::appName() {
    std::lock_guard lock(state().mutex);
    return state().appName;
}

std::string Storage::defaultDataPath() {
    std::string name;
    {
        std::lock_guard lock(state().mutex);
        name = state().appName;
    }
    if (name.empty()) throw StorageError("find", "the data folder", "no application name was set");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && xdg[0] == '/') return stripTrailingSlashes(xdg) + "/" + name;
    std::string home;
    // A relative HOME is passed over like a relative XDG_DATA_HOME, and the user database is asked
    // instead.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) throw StorageError("find", "the home folder", "neither XDG_DATA_HOME nor HOME is set");
    home = stripTrailingSlashes(home);
    // A home of "/" is dropped here so the result starts with "/.local", not "//.local".
    return (home == "/" ? "" : home) + "/.local/share/" + name;
}

std::string Storage::dataPath() {
    std::string path;
    {
        // The lock ends with this block because defaultDataPath takes the same mutex, which is not
        // recursive; holding it across that call would deadlock.
        std::lock_guard lock(state().mutex);
        path = state().overridePath;
    }
    if (path.empty()) path = defaultDataPath();
    // Checked on every call: the folder may be removed while the game runs.
    if (!isDirectory(path)) createDirectories(path);
    return path;
}

void Storage::setDataPath(const std::string& path) {
    std::string resolved;
    if (!path.empty()) {
        std::error_code ec;
        // Made absolute now, so a later change of the working directory does not move the folder.
        // From "/game", "saves/../data/" ends up as "/game/data".
        fs::path abs = fs::absolute(path, ec);
        if (ec) fail("use data folder", path, ec);
        resolved = stripTrailingSlashes(abs.lexically_normal().string());
    }
    // Taken after the path is resolved: a failure above leaves the old folder and generation
    // untouched. Both change under one lock, and the number rises even when the path stays the
    // same.
    std::lock_guard lock(state().mutex);
    state().overridePath = resolved;
    ++state().generation;
}

std::uint64_t Storage::dataPathGeneration() {
    std::lock_guard lock(state().mutex);
    return state().generation;
}

bool Storage::exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool Storage::isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Storage::isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Storage::createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) fail("create folder", path, ec);
    // create_directories reports success when the path exists as a file.
    if (!isDirectory(path)) fail("create folder", path, ENOTDIR);
}

bool Storage::remove(const std::string& path) {
    std::error_code ec;
    bool removed = fs::remove(path, ec);
    if (ec) fail("remove", path, ec);
    return removed;
}

std::uintmax_t Storage::removeAll(const std::string& path) {
    std::error_code ec;
    auto n = fs::remove_all(path, ec);
    if (ec) fail("remove", path, ec);
    return n;
}

std::vector<std::string> Storage::listFiles(const std::string& folder) { return listEntries(folder, false); }
std::vector<std::string> Storage::listDirectories(const std::string& folder) { return listEntries(folder, true); }

std::uintmax_t Storage::fileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) fail("read size of", path, errno);
    if (S_ISDIR(st.st_mode)) fail("read size of", path, EISDIR);
    return static_cast<std::uintmax_t>(st.st_size);
}

Bytes Storage::readAllBytes(const std::string& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) fail("read", path, errno);
    struct stat st;
    if (::fstat(f.fd, &st) != 0) fail("read", path, errno);
    // Opening a folder read-only succeeds, so it has to be refused explicitly.
    if (S_ISDIR(st.st_mode)) fail("read", path, EISDIR);
    Bytes out;
    // The size is only a hint to save reallocations. The loop reads to the end, so a file that
    // grows meanwhile is still read on.
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("read", path, errno);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

std::string Storage::readAllText(const std::string& path) {
    Bytes b = readAllBytes(path);
    return std::string(b.begin(), b.end());
}

void Storage::writeAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    plainWrite(path, bytes, O_TRUNC, "write");
}

void Storage::writeAllText(const std::string& path, std::string_view text) { writeAllBytes(path, asBytes(text)); }

void Storage::appendText(const std::string& path, std::string_view text) {
    plainWrite(path, asBytes(text), O_APPEND, "append to");
}

void Storage::writeAtStart(const std::string& path, std::span<const std::uint8_t> bytes) {
    plainWrite(path, bytes, 0, "write");
}

namespace {
std::atomic<void (*)(Storage::DurableStep)> gDurableStepHook{nullptr};
void reached(Storage::DurableStep step) {
    // Loaded once, so the pointer tested is the pointer called even if another thread resets the
    // hook in between.
    if (auto hook = gDurableStepHook.load()) hook(step);
}
} // namespace

std::string Storage::keepDamagedCopy(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Tries ".damaged", ".damaged.2", ".damaged.3" and so on until a name is free or a file
    // already holds the same bytes. A folder with such a name is passed over.
    for (int n = 1;; ++n) {
        std::string copy = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
        if (!exists(copy)) {
            durableWrite(copy, bytes);
            return copy;
        }
        if (isFile(copy)) {
            Bytes held = readAllBytes(copy);
            if (std::equal(held.begin(), held.end(), bytes.begin(), bytes.end())) return copy;
        }
    }
}

void Storage::setDurableStepHook(void (*hook)(DurableStep)) { gDurableStepHook = hook; }

void Storage::durableWrite(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string folder = parentFolder(path);
    const std::string name = baseName(path);
    // A path such as "saves/" has an empty last part, and "." and ".." name folders; none of them
    // can be the target of a rename.
    if (name.empty() || name == "." || name == "..") fail("write", path, EISDIR);
    {
        bool firstUse;
        {
            std::lock_guard lock(state().mutex);
            firstUse = state().sweptFolders.insert(folder).second;
        }
        // Runs before writesInFlight goes up for this write; afterwards the sweep would spare
        // leftovers carrying our own process id, such as those of an earlier process with the same
        // number.
        if (firstUse) cleanTemporaryFiles(folder);
    }

    auto& s = state();
    // For "/data/prefs.json", process 412 and counter 0 this is "/data/.prefs.json.tmp-412-0". It
    // shares the target's folder because rename cannot cross file systems.
    const std::string temp = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(s.tempCounter.fetch_add(1));
    // Raised before the temporary exists, so a sweep on another thread cannot find the file while
    // the count is still zero. The guard below lowers it on return and on a throw.
    s.writesInFlight.fetch_add(1);
    struct InFlight {
        ~InFlight() { state().writesInFlight.fetch_sub(1); }
    } inFlight;

    bool renamed = false;
    try {
        // O_EXCL makes the open fail rather than write into a file that already has this name.
        Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (f.fd < 0) fail("write", path, errno);
        reached(DurableStep::Created);
        // Keep the permissions of the file being replaced.
        struct stat old;
        // The mask drops the file type bits from st_mode. The result of fchmod is ignored, so a
        // refused permission change does not stop the write.
        if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(f.fd, old.st_mode & 07777);
        writeFully(f.fd, bytes, "write", path);
        reached(DurableStep::Written);
        // The bytes must reach the disk before the rename; otherwise a crash could leave the
        // target's name on a file with missing content.
        if (::fsync(f.fd) != 0) fail("write", path, errno);
        closeChecked(f, "write", path);
        if (::rename(temp.c_str(), path.c_str()) != 0) fail("write", path, errno);
        renamed = true;
        reached(DurableStep::Renamed);
    } catch (...) {
        // After the rename the temporary's name is gone and the target holds the new bytes, so
        // there is nothing left to delete.
        if (!renamed) ::unlink(temp.c_str());
        throw;
    }

    // The rename is durable only once the folder entry is on disk. Some file systems
    // cannot sync a folder (EINVAL); the data itself is already safe there.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // An error from here on does not mean the old content is still there: the target has already
    // been replaced.
    if (dir.fd < 0) fail("write", path, errno);
    if (::fsync(dir.fd) != 0 && errno != EINVAL && errno != ENOTSUP) fail("write", path, errno);
    syncBrowserStorage();
}

void Storage::durableWriteText(const std::string& path, std::string_view text) { durableWrite(path, asBytes(text)); }

bool Storage::isTemporaryFileName(std::string_view name) { return temporaryPid(name) >= 0; }

int Storage::cleanTemporaryFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    // Collected first and deleted afterwards, because whether a running directory iteration
    // notices removals is unspecified.
    std::vector<fs::path> doomed;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        long pid = temporaryPid(it->path().filename().string());
        if (pid < 0) continue;
        // Another live process may be writing it right now; ours are leftovers unless a
        // write is under way on another thread.
        bool leftover = pid == self ? state().writesInFlight.load() == 0 : !processAlive(pid);
        if (leftover) doomed.push_back(it->path());
    }
    for (auto& p : doomed) {
        std::error_code rmEc;
        // A file that another process removed first returns false and is not counted; other errors
        // are ignored and the file is left for a later sweep.
        if (fs::remove(p, rmEc)) ++removed;
    }
    return removed;
}

} // namespace rt
