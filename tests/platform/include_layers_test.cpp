// The folders of platform/ include each other's headers one way only: a header
// that includes a folder above its own (scene <-> assets, say) closes a ring,
// and this names the files that make it.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder -> folder it includes -> the first header that does.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

// Headers by path ("scene/component.h") and text.
FolderGraph folderGraph(const std::map<std::string, std::string>& headers) {
    static const std::regex include(R"(^\s*#\s*include\s*"platform/([a-z_0-9]+)/)");
    FolderGraph g;
    for (const auto& [path, text] : headers) {
        const std::string folder = path.substr(0, path.find('/'));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, include) && m[1] != folder) g[folder].emplace(m[1], path);
        }
    }
    return g;
}

// One ring as "a -> b (a/x.h) -> a (b/y.h)", or "" when the folders form none.
std::string firstRing(const FolderGraph& g) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::string ring;
    std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = 1;
        path.push_back(folder);
        if (auto it = g.find(folder); it != g.end())
            for (const auto& [next, header] : it->second) {
                if (state[next] == 1) {
                    size_t from = size_t(std::find(path.begin(), path.end(), next) - path.begin());
                    path.push_back(next);
                    ring = path[from];
                    for (size_t p = from; p + 1 < path.size(); ++p)
                        ring += " -> " + path[p + 1] + " (" + g.at(path[p]).at(path[p + 1]) + ")";
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        path.pop_back();
        state[folder] = 2;
        return false;
    };
    for (const auto& [folder, edges] : g)
        if (state[folder] == 0 && visit(folder)) return ring;
    return {};
}

TEST(IncludeLayers, ARingOfFoldersIsFoundAndNamed) {
    const std::map<std::string, std::string> ring = {
        {"scene/component.h", "#include \"platform/assets/fields.h\"\n#include \"platform/scene/object.h\"\n"},
        {"assets/fields.h", "#include \"platform/math/math.h\"\n#include \"platform/scene/object.h\"\n"},
    };
    EXPECT_EQ(firstRing(folderGraph(ring)), "assets -> scene (assets/fields.h) -> assets (scene/component.h)");
    const std::map<std::string, std::string> oneWay = {
        {"scene/component.h", "#include \"platform/assets/fields.h\"\n"},
        {"assets/fields.h", "#include \"platform/object/object.h\"\n// #include is text here: \"platform/scene/x.h\"\n"},
    };
    EXPECT_EQ(firstRing(folderGraph(oneWay)), "");
}

TEST(IncludeLayers, PlatformFoldersIncludeEachOtherOneWay) {
    const fs::path root = fs::path(JR_SOURCE_DIR) / "platform";
    std::map<std::string, std::string> headers;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            headers[fs::relative(entry.path(), root).generic_string()] = text.str();
        }
    ASSERT_GT(headers.size(), 50u) << root;
    EXPECT_EQ(firstRing(folderGraph(headers)), "");
}

} // namespace
