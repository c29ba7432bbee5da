// Writes every generated track asset under one asset root; see main.cpp for the list.
// Only files the tool generated are written or removed (generated_files.h).
#pragma once
#include "generated_files.h"
#include "level_plan.h"
#include "track_meshes.h"
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace trackgen {

using Json = nlohmann::ordered_json;

class ContentWriter {
public:
    // A dry run decides everything and writes nothing.
    ContentWriter(std::string assetRoot, bool dryRun = false);
    void writeAll();
    void printReport(std::ostream& out) const;
    const GeneratedFiles& files() const { return files_; }
    const std::vector<LevelPlan>& levels() const { return levels_; }

    // Where the level list keeps its own levels, and the list's resource path.
    static std::string levelPath(int number);
    static constexpr const char* kLevelList = "data/levels/level_list";

private:
    friend struct SegmentWriter;
    void writeMesh(const std::string& name, const MeshData& mesh);
    // Writes unless a designer's file is at the path; false when kept.
    bool writeJson(const std::string& resourcePath, Json doc);
    void writeMaterials();
    void writeGate();
    void writeSegments();
    void writePalettes();
    void writeLevels();
    void writeLevelList();

    std::string root_;
    GeneratedFiles files_;
    std::vector<LevelPlan> levels_;
};

} // namespace trackgen
