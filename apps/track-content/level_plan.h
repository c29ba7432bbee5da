// The level table, planned from the designer's rules (data/content/level_rules.json):
// how many levels, a difficulty curve over the level number, the palettes in
// turn and the first levels' shapes. The same rules give the same levels.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace trackgen {

struct LevelRules {
    int levels = 0;
    // (level number, difficulty) keys, linear between them, flat outside; rising.
    std::vector<std::pair<float, float>> difficulty;
    std::vector<std::string> palettes;
    // The gate kinds the levels are made with (a kind added to the table joins when named here).
    std::vector<std::string> kinds;
    // Shapes in shape-index order for the first levels; later levels pick their own.
    std::vector<std::vector<std::string>> shapes;

    // Throws naming the member that is wrong.
    static LevelRules fromJson(const nlohmann::json& doc, const std::string& shown);
    static LevelRules load(const std::string& file);
    // The difficulty step of level `n` (the curve at n, rounded; at least 1).
    int difficultyAt(int n) const;
};

struct LevelPlan {
    int number = 0;
    int difficulty = 0;
    std::vector<std::string> segments;  // template names under templates/track/
    std::vector<std::string> shapes;    // JellyState names, shape-index order
    std::vector<std::string> kinds;     // one per gated segment
    std::string palette;
    float roadLength = 0;               // the game's road length: straight pieces, the finish excluded
    float driveLength = 0;              // straight road driven, turns' lead-ins included
    int turns = 0;
};

// Every gate lets one or two of its level's three shapes through, levels never
// get shorter, and no level repeats an earlier one's shapes and gates.
std::vector<LevelPlan> planLevels(const LevelRules& rules);

// The shapes among `shapes` that the gate kind lets through.
std::vector<std::string> passingShapes(const std::string& kind, const std::vector<std::string>& shapes);

} // namespace trackgen
