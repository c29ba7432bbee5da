/*
 * Decides for each generated file whether it may be written or removed, and records the outcome in
 * a map keyed by relative path. write fills that map, removeStale treats whatever is missing from
 * it as left over, and writeManifests lists the meshes it holds as ours. Call them in that order:
 * ownership of meshes is read from the manifest on disk, which writeManifests replaces.
 */
#include "generated_files.h"
#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace trackgen {

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isMesh(const std::string& relative) { return fs::path(relative).extension() == ".mesh"; }

const char* verb(GeneratedFiles::Change c) {
    switch (c) {
    case GeneratedFiles::Change::Added: return "added";
    case GeneratedFiles::Change::Updated: return "updated";
    case GeneratedFiles::Change::Unchanged: return "unchanged";
    case GeneratedFiles::Change::Kept: return "kept (not generated)";
    case GeneratedFiles::Change::Removed: return "removed";
    }
    return "";
}

} // namespace

GeneratedFiles::GeneratedFiles(fs::path root, bool dryRun) : root_(std::move(root)), dry_(dryRun) {}

bool GeneratedFiles::isGeneratedDocument(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Parsing without exceptions yields a discarded value for broken JSON, which is not an object,
    // so such a file counts as not generated.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return false;
    auto it = doc.find("$generated");
    // Only the start of the marker is compared, so the wording after it can change without
    // disowning files written earlier.
    return it != doc.end() && it->is_string() && it->get<std::string>().rfind("by track-content", 0) == 0;
}

// A missing manifest gives an empty set, so each mesh already in that folder then counts as a
// designer's.
std::set<std::string> GeneratedFiles::manifest(const std::string& folder) const {
    std::set<std::string> names;
    std::ifstream in(root_ / folder / manifestName());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

bool GeneratedFiles::owns(const std::string& relative) const {
    const fs::path file = root_ / relative;
    // A free path counts as owned, which lets write create new files.
    if (!fs::exists(file)) return true;
    if (isMesh(relative)) {
        const fs::path p(relative);
        return manifest(p.parent_path().generic_string()).count(p.filename().string()) > 0;
    }
    return isGeneratedDocument(file);
}

bool GeneratedFiles::write(const std::string& relative, const std::string& bytes) {
    const fs::path file = root_ / relative;
    if (isMesh(relative)) {
        const fs::path p(relative);
        // Noted before the ownership check, so kept meshes are in this set too; writeManifests
        // filters them out.
        meshesWritten_[p.parent_path().generic_string()].insert(p.filename().string());
    }
    if (!owns(relative)) {
        changes_[relative] = Change::Kept;
        return false;
    }
    const bool existed = fs::exists(file);
    if (existed && readAll(file) == bytes) {
        changes_[relative] = Change::Unchanged;
        return true;
    }
    // Recorded before the dry run returns, so the report and removeStale see the same decisions in
    // both modes.
    changes_[relative] = existed ? Change::Updated : Change::Added;
    if (dry_) return true;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error(file.string() + ": cannot write");
    return true;
}

void GeneratedFiles::removeStale(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const fs::path dir = root_ / folder;
        if (!fs::is_directory(dir)) continue;
        const std::set<std::string> oldMeshes = manifest(folder);
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            // This key must match the one given to write, so pass folders spelled the same way and
            // without a trailing slash: "a/" would give "a//x.json", miss the entry for "a/x.json"
            // and let a file just written be removed.
            const std::string relative = folder + "/" + e.path().filename().string();
            if (changes_.count(relative)) continue;
            const bool ours = e.path().extension() == ".json" ? isGeneratedDocument(e.path())
                            : e.path().extension() == ".mesh" && oldMeshes.count(e.path().filename().string());
            if (!ours) continue;
            changes_[relative] = Change::Removed;
            if (!dry_) fs::remove(e.path());
        }
    }
}

void GeneratedFiles::writeManifests() {
    for (const auto& [folder, names] : meshesWritten_) {
        std::string text;
        // A kept mesh stays off the list; once listed, the next run would take it for generated
        // and overwrite it.
        for (const auto& n : names)
            if (changes_[folder + "/" + n] != Change::Kept) text += n + "\n";
        const fs::path file = root_ / folder / manifestName();
        if (fs::exists(file) && readAll(file) == text) continue;
        if (dry_) continue;
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error(file.string() + ": cannot write");
    }
}

int GeneratedFiles::count(Change c) const {
    int n = 0;
    for (const auto& [file, change] : changes_) n += change == c;
    return n;
}

void GeneratedFiles::printChanges(std::ostream& out) const {
    // The map is sorted, so lines come out in path order; a dry run prints, for example, "would be
    // added: " and the path.
    for (const auto& [file, change] : changes_)
        if (change != Change::Unchanged) out << (dry_ ? "would be " : "") << verb(change) << ": " << file << "\n";
}

} // namespace trackgen
