// What the tool may touch under an asset root: the files it generated, and
// nothing else. A document it writes carries "$generated"; a mesh (binary) is
// listed in the folder's manifest. A file at a generated name that carries
// neither belongs to a designer and is kept as it is. A dry run decides
// everything the same way and touches nothing.
#pragma once
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace trackgen {

// The marker value; the documents keep it as their first member.
inline constexpr const char* kGeneratedMark = "by track-content; edit the tool's rules, not this file";

class GeneratedFiles {
public:
    enum class Change { Added, Updated, Unchanged, Kept, Removed };

    GeneratedFiles(std::filesystem::path root, bool dryRun);

    // Writes `bytes` at `relative` unless a designer's file is there; returns false when kept.
    bool write(const std::string& relative, const std::string& bytes);
    // Removes what an earlier run generated in `folders` and this run did not write.
    void removeStale(const std::vector<std::string>& folders);
    // Writes each folder's mesh manifest (meshes this run wrote there).
    void writeManifests();

    // Whether a file holds a document this tool generated.
    static bool isGeneratedDocument(const std::filesystem::path& file);
    bool owns(const std::string& relative) const;

    // Every file touched or kept, with what happened to it; "unchanged" ones only counted.
    void printChanges(std::ostream& out) const;
    int count(Change c) const;
    const std::map<std::string, Change>& changes() const { return changes_; }

private:
    std::set<std::string> manifest(const std::string& folder) const;
    static std::string manifestName() { return "track-content.list"; }

    std::filesystem::path root_;
    bool dry_;
    std::map<std::string, Change> changes_;
    std::map<std::string, std::set<std::string>> meshesWritten_;  // folder -> file names
};

} // namespace trackgen
