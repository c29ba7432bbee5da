// content-check: reads every document, template, record, mesh, sound, image and
// table under an asset root, without starting the game, and prints each problem
// as "file: field: what". Exit 1 when there is any, 0 when there is none, 2 on bad usage.
//
//   content-check [ASSET_DIR]      (default: JR_ASSET_DIR, else the repository's assets/)
//
// Beyond what loading finds (unknown fields and names, dangling references,
// values out of range) it checks what only the whole set shows: a level whose
// gate kinds its gate does not have or whose gates none of its shapes pass, a
// level document the level list leaves out, a skin table against the shop's rules or
// naming a skin or material the key table lacks, a palette without a colour or with
// fewer ground materials than the track pieces use, translation tables out of
// step with the key table, and sounds that peak at full scale.
#include "framework/localization/localization_data.h"
#include "game/jelly/jelly_mesh_file.h"
#include "game/race/color_palette.h"
#include "game/race/ground_part.h"
#include "game/race/level_data.h"
#include "game/race/level_list.h"
#include "game/race/level_part.h"
#include "game/race/obstackle_part.h"
#include "game/race/obstacle.h"
#include "game/shop/jelly_skins.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_file.h"
#include "platform/image/image_io.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace rt;

namespace {

class Checker {
public:
    explicit Checker(fs::path root) : root_(std::move(root)) {}

    int run() {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) checkFile(f);
        checkLevelList();
        checkTables();
        for (const auto& p : problems_) std::cout << p << "\n";
        std::cout << "content-check: " << files.size() << " files, " << problems_.size() << " problem"
                  << (problems_.size() == 1 ? "" : "s") << "\n";
        return problems_.empty() ? 0 : 1;
    }

private:
    std::string shown(const fs::path& file) const { return fs::relative(file, root_).generic_string(); }
    std::string resource(const fs::path& file) const {
        fs::path r = fs::relative(file, root_);
        return (r.parent_path() / r.stem()).generic_string();
    }
    void problem(const std::string& file, const std::string& field, const std::string& what) {
        problems_.push_back(file + ": " + field + ": " + what);
    }
    // A loader's message already names the file and field ("file: field 'x': what"),
    // and a fault in a file that others name shows up in each of them: it is
    // reported once, at the file that has it. A reference to a missing file is
    // reported where it is named.
    void failure(const fs::path& file, const std::exception& e) {
        std::string text = e.what();
        // Messages name files from the root as it is or as shown from the source folder.
        std::vector<std::string> rootTexts{root_.generic_string() + "/"};
        if (Assets::displayPath(rootTexts[0]) != rootTexts[0]) rootTexts.push_back(Assets::displayPath(rootTexts[0]));
        // The innermost file the message names that exists is the one at fault.
        std::map<size_t, fs::path> named;
        for (const std::string& r : rootTexts)
            for (size_t at = text.find(r); at != std::string::npos; at = text.find(r, at + 1)) {
                const size_t end = text.find(": ", at);
                named[at] = root_ / text.substr(at + r.size(), end == std::string::npos ? std::string::npos : end - at - r.size());
            }
        for (auto it = named.rbegin(); it != named.rend(); ++it)
            if (fs::is_regular_file(it->second)) {
                if (fs::weakly_canonical(it->second) != fs::weakly_canonical(file)) return;
                break;
            }
        for (const std::string& r : rootTexts)
            for (size_t at; (at = text.find(r)) != std::string::npos;) text.erase(at, r.size());
        const std::string own = shown(file) + ": ";
        if (text.rfind(own, 0) == 0) text = text.substr(own.size());
        if (text.rfind("unknown field '", 0) == 0) {
            const size_t end = text.find('\'', 15);
            if (end != std::string::npos) return problem(shown(file), text.substr(15, end - 15), "unknown field" + text.substr(end + 1));
        }
        if (text.rfind("field '", 0) == 0) {
            const size_t end = text.find("': ");
            if (end != std::string::npos) return problem(shown(file), text.substr(7, end - 7), text.substr(end + 3));
        }
        problem(shown(file), "(file)", text);
    }

    void checkFile(const fs::path& file) {
        const std::string ext = file.extension().string();
        try {
            if (ext == ".json") checkJson(file);
            else if (ext == ".mesh") jelly::readMeshFile(file.string());
            else if (ext == ".ogg" || ext == ".wav") checkSound(file);
            else if (ext == ".png") loadImage(file.string());
            // Tables (.csv) are checked as a set; shaders (.glsl) need the GPU and are the game's to compile.
        } catch (const std::exception& e) {
            failure(file, e);
        }
    }

    void checkJson(const fs::path& file) {
        const Json doc = Assets::parseJson(Assets::readText(file.string()), Assets::displayPath(file.string()));
        const std::string path = resource(file);
        if (!doc.is_object()) return;  // the scene list (scenes/build.json) is an array of names
        if (doc.contains("$tool")) return;  // a content tool's own rules; the tool checks them
        if (doc.contains("type")) return checkRecord(file, path);
        if (doc.contains("objects")) return checkObjects(file, doc);
        if (doc.contains("shader")) return void(Assets::load<Material>(path));
        if (doc.contains("groups")) return void(AudioMixer::load(path));
        problem(shown(file), "(file)", "not a document the game reads (a record has \"type\", a scene or template \"objects\", a material \"shader\")");
    }

    // Builds the objects, reading every field, into a scratch scene that never goes live.
    void checkObjects(const fs::path& file, const Json& doc) {
        const std::string full = Assets::displayPath(file.string());
        checkDocument(doc, full);
        Scene& scene = Runtime::current().createScene("content-check");
        try {
            for (GameObject* g : buildSceneObjects(doc, full, scene)) {
                if (resource(file).rfind("templates/track/", 0) == 0) noteTrackPiece(file, *g);
            }
        } catch (...) {
            Runtime::current().unloadScene(scene);
            throw;
        }
        Runtime::current().unloadScene(scene);
    }

    void noteTrackPiece(const fs::path& file, GameObject& root) {
        for (auto* ground : root.getComponentsInChildren<GroundPart>(true))
            groundMaterials_ = std::max(groundMaterials_, ground->swapMaterials().size());
        if (resource(file) == "templates/track/gate")
            if (auto* gate = root.getComponent<Obstacle>())
                for (auto& part : gate->obstackleParts())
                    if (part) gateAccepts_[part->type()] = part->passStateRequirements();
    }

    void checkRecord(const fs::path& file, const std::string& path) {
        auto record = Assets::loadRecord(path);
        if (auto level = std::dynamic_pointer_cast<LevelData>(record)) levels_.push_back({file, level});
        if (auto palette = std::dynamic_pointer_cast<ColorPalette>(record)) palettes_.push_back({file, palette});
        if (auto list = std::dynamic_pointer_cast<LevelList>(record)) lists_.push_back({file, list});
        if (auto tables = std::dynamic_pointer_cast<TolvarLib::LocalizationData>(record)) tables_.push_back({file, tables});
        if (auto skins = std::dynamic_pointer_cast<JellySkins>(record)) {
            skins->check();
            skins_.push_back({file, skins});
        }
    }

    void checkSound(const fs::path& file) {
        const PcmSound pcm = decodeSound(readFileBytes(file.string()), shown(file));
        int peak = 0;
        for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
        if (peak >= 32767) problem(shown(file), "(samples)", "peaks at full scale (it clips; leave headroom)");
    }

    void checkLevelList() {
        std::set<std::string> listed;
        for (const auto& [file, list] : lists_)
            for (const auto& level : list->levels())
                if (level) listed.insert(level->assetPath());
        for (const auto& [file, level] : levels_) {
            if (!lists_.empty() && !listed.count(level->assetPath()))
                problem(shown(file), "(file)", "not in the level list (" + lists_.front().first.filename().string() + "), so never played");
            checkLevel(file, *level);
        }
        for (const auto& [file, palette] : palettes_) {
            const std::string f = shown(file);
            if (!palette->skyboxMaterial()) problem(f, "_skyboxMaterial", "missing (give it, or _skyTopColor and _skyBottomColor): the level would have no sky");
            if (!palette->obstacklePlayerMaterial()) problem(f, "_obstacklePlayerMaterial", "missing (give it, or _playerGateColor): the player's gates would have no colour");
            if (!palette->obstackleEnemyMaterial()) problem(f, "_obstackleEnemyMaterial", "missing (give it, or _enemyGateColor): the rival's gates would have no colour");
            if (palette->groundMaterials().size() < groundMaterials_)
                problem(f, "_groundMaterials", std::to_string(palette->groundMaterials().size()) + " materials where the track pieces take " +
                                                   std::to_string(groundMaterials_) + " (give them, or _roadColor and _borderColor)");
            for (size_t i = 0; i < palette->groundMaterials().size(); ++i)
                if (!palette->groundMaterials()[i]) problem(f, "_groundMaterials[" + std::to_string(i) + "]", "missing");
        }
    }

    void checkLevel(const fs::path& file, const LevelData& level) {
        const std::string f = shown(file);
        if (level.levelParts().empty()) problem(f, "_levelParts", "no track pieces");
        if (level.jellyStates().empty()) problem(f, "_jellyStates", "no shapes");
        if (!level.colorPallete()) problem(f, "_colorPallete", "missing");
        if (gateAccepts_.empty()) return;
        std::string known;
        for (const auto& [kind, accepts] : gateAccepts_) known += (known.empty() ? "" : ", ") + obstackleTypeName(kind);
        for (size_t i = 0; i < level.obstacles().size(); ++i) {
            const ObstackleType kind = level.obstacles()[i];
            const std::string field = "_obstacles[" + std::to_string(i) + "]";
            auto it = gateAccepts_.find(kind);
            if (it == gateAccepts_.end()) {
                problem(f, field, "the gate has no " + obstackleTypeName(kind) + " variant (it has " + known + "; run track-content after adding a kind)");
                continue;
            }
            if (kind == ObstackleType::NONE) continue;
            bool passable = false;
            for (const auto& s : level.jellyStates())
                if (s) passable = passable || std::count(it->second.begin(), it->second.end(), s->jellyState()) > 0;
            if (!passable) problem(f, field, obstackleTypeName(kind) + " lets none of the level's shapes through");
        }
    }

    void checkTables() {
        using TolvarLib::LocalizationData;
        std::set<fs::path> listed;
        for (const auto& [file, data] : tables_) {
            if (!data->keys) continue;
            const fs::path keyFile = Assets::resolve(Assets::pathOf(data->keys.get()));
            listed.insert(fs::weakly_canonical(keyFile));
            const auto keyRows = LocalizationData::loadRows(data->keys->text());
            checkRows(keyFile, keyRows);
            checkSkinNames(keyRows);
            for (const auto& table : data->csvFiles) {
                if (!table) continue;
                const fs::path tableFile = Assets::resolve(Assets::pathOf(table.get()));
                listed.insert(fs::weakly_canonical(tableFile));
                const auto rows = LocalizationData::loadRows(table->text());
                checkRows(tableFile, rows);
                for (const std::string& p : LocalizationData::rowsOutOfStep(keyRows, rows)) problem(shown(tableFile), "(rows)", p);
            }
        }
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file() && e.path().extension() == ".csv" && !listed.count(fs::weakly_canonical(e.path())))
                problem(shown(e.path()), "(file)", "a table no localization data lists, so never read");
    }

    // The shop shows skin and material names through the tables: each must be a key's text.
    void checkSkinNames(const std::vector<TolvarLib::LocalizationData::Row>& keyRows) {
        std::set<std::string> texts;
        for (const auto& row : keyRows) texts.insert(row.text);
        for (const auto& [file, skins] : skins_) {
            for (size_t i = 0; i < skins->_materials.size(); ++i)
                if (!texts.count(skins->_materials[i]._name))
                    problem(shown(file), "_materials[" + std::to_string(i) + "]._name", "'" + skins->_materials[i]._name + "' is not in the key table, so it is never translated");
            for (size_t i = 0; i < skins->_skins.size(); ++i)
                if (!texts.count(skins->_skins[i]._name))
                    problem(shown(file), "_skins[" + std::to_string(i) + "]._name", "'" + skins->_skins[i]._name + "' is not in the key table, so it is never translated");
        }
    }

    void checkRows(const fs::path& file, const std::vector<TolvarLib::LocalizationData::Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name.empty() && rows[i].text.empty())
                problem(shown(file), "row " + std::to_string(i + 1), "not two fields (name,text): a line without a comma or an empty line");
    }

    fs::path root_;
    std::vector<std::string> problems_;
    std::vector<std::pair<fs::path, std::shared_ptr<LevelData>>> levels_;
    std::vector<std::pair<fs::path, std::shared_ptr<ColorPalette>>> palettes_;
    std::vector<std::pair<fs::path, std::shared_ptr<LevelList>>> lists_;
    std::vector<std::pair<fs::path, std::shared_ptr<TolvarLib::LocalizationData>>> tables_;
    std::vector<std::pair<fs::path, std::shared_ptr<JellySkins>>> skins_;
    std::map<ObstackleType, std::vector<JellyState>> gateAccepts_;
    size_t groundMaterials_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "usage: content-check [ASSET_DIR]\n";
        return 2;
    }
    const char* env = std::getenv("JR_ASSET_DIR");
    const fs::path root = argc == 2 ? fs::path(argv[1]) : env && *env ? fs::path(env) : fs::path(JR_SOURCE_DIR) / "assets";
    if (!fs::is_directory(root)) {
        std::cerr << "content-check: " << root.string() << ": not a folder\n";
        return 2;
    }
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    Assets::setRoot(fs::absolute(root).string());
    const int status = Checker(fs::absolute(root)).run();
    Runtime::shutdown();
    return status;
}
