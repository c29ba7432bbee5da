// Writes every generated track asset under one asset root; see main.cpp for the list.
#pragma once
#include "track_meshes.h"
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace trackgen {

using Json = nlohmann::ordered_json;

struct LevelPlan {
    int number = 0;
    std::vector<std::string> segments;  // template names under templates/track/
    std::vector<std::string> shapes;    // JellyState names, shape-index order
    std::vector<std::string> kinds;     // one per gated segment
    std::string palette;
    float roadLength = 0;               // the game's road length: straight pieces, the finish excluded
    float driveLength = 0;              // straight road driven, turns' lead-ins included
    int turns = 0;
};

class ContentWriter {
public:
    explicit ContentWriter(std::string assetRoot);
    void writeAll();
    void printReport(std::ostream& out) const;
    int fileCount() const { return files_; }
    const std::vector<LevelPlan>& levels() const { return levels_; }

private:
    void clearGenerated();
    void writeMesh(const std::string& name, const MeshData& mesh);
    void writeJson(const std::string& resourcePath, const Json& doc);
    void writeMaterials();
    void writeGate();
    void writeSegments();
    void writePalettes();
    void writeLevels();

    std::string root_;
    int files_ = 0;
    std::vector<LevelPlan> levels_;
};

// The level table, planned deterministically (checked: every gate lets one or
// two of the level's three shapes through).
std::vector<LevelPlan> planLevels();

} // namespace trackgen
