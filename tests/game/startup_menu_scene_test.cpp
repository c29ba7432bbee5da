/*
 * Drives the shipped menu scene from launch onwards: its lasting services, the way into the game
 * scene, settings and language choices, the migration of old saves and the look of the backdrop.
 * The fixture points assets and storage at temporary folders; tests then launch the scene, step
 * frames by hand and tap or press its controls. A relaunch is played out by creating a new runtime
 * and setting the asset root again while the data folder stays, so saved choices have to come back
 * from storage. The last test launches nothing and compares the scene documents themselves.
 */
#include "temp_dir.h"
#include "framework/core/dispatcher.h"
#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/settings_so.h"
#include "framework/localization/localization.h"
#include "platform/device/device.h"
#include "platform/ui/text.h"
#include "framework/data/nrbf_string.h"
#include "framework/scenes/scene_manager.h"
#include "framework/scenes/transition_agent.h"
#include "game/app/application_initializer.h"
#include "game/race/level_list.h"
#include "game/ui/menu_backdrop.h"
#include "game/ui/screen_points.h"
#include "game/ui/ui_settings.h"
#include "framework/audio/audio_manager.h"
#include "framework/haptics/haptic_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/input/scripted_input.h"
#include "platform/render/graphics.h"
#include "platform/render/render_settings.h"
#include "platform/assets/assets.h"
#include "platform/device/analytics_client.h"
#include "platform/device/social_client.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include "platform/ui/button.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace TolvarLib;
namespace fs = std::filesystem;

namespace {

// The shipped menu scene and save records, beside a stand-in game scene, in a
// temporary asset folder; the data folder is temporary too.
class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = jrtest::makeTempDir("menuscene");
        const fs::path shipped = fs::path(JR_SOURCE_DIR) / "assets";
        fs::create_directories(fs::path(dir) / "assets" / "scenes");
        fs::create_directories(fs::path(dir) / "data");
        fs::copy(shipped / "data", fs::path(dir) / "assets" / "data", fs::copy_options::recursive);
        fs::copy(shipped / "localization", fs::path(dir) / "assets" / "localization", fs::copy_options::recursive);
        // The menu's sounds, screens, scenery, jelly, and the levels its backdrop takes its look from.
        for (const char* sub : {"templates", "audio", "sounds", "Audio", "materials", "shaders", "terrain", "meshes",
                                "Skins"}) {
            // A recursive copy creates the target folder but not its missing parents. For these
            // one-part names the parent is the assets folder made above; a nested name would
            // depend on this line.
            fs::create_directories((fs::path(dir) / "assets" / sub).parent_path());
            fs::copy(shipped / sub, fs::path(dir) / "assets" / sub, fs::copy_options::recursive);
        }
        for (const char* f : {"MainMenuScene.json", "build.json"})
            fs::copy_file(shipped / "scenes" / f, fs::path(dir) / "assets" / "scenes" / f);
        // One plain object is enough to prove that the scene change arrived, without starting a
        // race.
        std::ofstream(fs::path(dir) / "assets" / "scenes" / "GameScene.json") << R"({"objects": [{"name": "Race"}]})";

        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        rt::Assets::setRoot((fs::path(dir) / "assets").string());
        rt::Storage::setDataPath((fs::path(dir) / "data").string());
        // Both clients are singletons that outlive the runtime, so they are cleared before and
        // after each test to keep one test's state out of the next.
        rt::SocialClient::instance().reset();
        rt::AnalyticsClient::instance().reset();
    }
    void TearDown() override {
        // The runtime goes first, so the scene's objects are gone before the clients are reset and
        // the folders deleted.
        rt::Runtime::shutdown();
        rt::SocialClient::instance().reset();
        rt::AnalyticsClient::instance().reset();
        rt::Assets::setRoot({});
        rt::Log::setStderrEnabled(true);
        fs::remove_all(dir);
    }
    // Loads the menu scene as the application does and runs its first frame.
    void launch(int savedLevel) {
        rt::SceneLoader::get().loadScene("MainMenuScene");
        // The level is set on the shared save record after the scene is loaded but before its
        // first frame. It has to be in place by then, because a saved level of 1 sends the
        // start-up straight into the game.
        rt::Assets::load<DataSO>("data/save/data")->level = savedLevel;
        tick();
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // Waits up to 200 frames for a running scene change to end and fails if it is still going. An
    // ASSERT inside a helper leaves only the helper, so the calling test carries on with its own
    // checks.
    static void settle() {
        for (int i = 0; i < 200 && SceneManager::instance()->sceneOperation(); ++i) tick();
        ASSERT_FALSE(SceneManager::instance()->sceneOperation());
    }
    static std::string activeScene() { return rt::SceneLoader::get().activeScene().name(); }
    // Returns null when no such button is found, which the tests also use as proof that the menu
    // has gone.
    static rt::Button* playButton() {
        for (rt::Button* b : rt::findObjectsOfType<rt::Button>())
            if (b->gameObject().name() == "PlayButton") return b;
        return nullptr;
    }
    std::string dir;
};

TEST_F(MenuSceneTest, TheMenuSceneHoldsThePersistentServices) {
    // The capture must exist before launch, or the "Loaded scene" line checked below would be
    // missed.
    rt::LogCapture log;
    // Any level but 1 will do here; with 1 the menu would be left at once.
    launch(2);
    rt::Scene& persistent = rt::Runtime::current().persistentScene();
    for (const char* name : {"Dispatcher", "Database", "SceneManager"}) {
        bool found = false;
        for (rt::GameObject* g : persistent.rootGameObjects()) found = found || g->name() == name;
        EXPECT_TRUE(found) << name;
    }
    auto* manager = SceneManager::instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->transitionAgent(), nullptr);
    // The manager, the database and the asset cache must hand out one and the same record. Were
    // they copies, a level set through Assets, as launch does, would never reach the other two.
    EXPECT_EQ(manager->dataSO(), rt::Assets::load<DataSO>("data/save/data"));
    EXPECT_EQ(manager->dataSO(), Database::instance()->saveData().front());
    EXPECT_FALSE(manager->transitionAgent()->transitionImage()->enabled());
    EXPECT_FALSE(manager->transitionAgent()->loadingBar()->enabled());
    EXPECT_FALSE(manager->transitionAgent()->progressText()->enabled());
    EXPECT_TRUE(log.contains("Loaded scene: MainMenuScene mode: Single"));
    EXPECT_EQ(rt::Runtime::current().targetFrameRate(), 60);
    EXPECT_EQ(rt::Runtime::current().vSyncCount(), 0);
    EXPECT_EQ(manager->currentScene().sceneName, "MainMenuScene");
    EXPECT_EQ(activeScene(), "MainMenuScene");
}

TEST_F(MenuSceneTest, PlayButtonLeadsIntoTheGameSceneBehindTheCover) {
    launch(4);
    rt::Button* play = playButton();
    ASSERT_NE(play, nullptr);
    // Fetched before the scene changes and read again after it, so the agent has to outlive the
    // menu scene.
    TransitionAgent* agent = SceneManager::instance()->transitionAgent();
    play->press();
    // No frame runs between the press and these checks: the cover must be up as soon as the button
    // is pressed.
    EXPECT_TRUE(agent->transitionImage()->enabled());
    EXPECT_TRUE(agent->loadingBar()->enabled());
    settle();
    EXPECT_EQ(activeScene(), "GameScene");
    EXPECT_TRUE(SceneManager::instance()->playedAtLeastOneLevel);
    EXPECT_FALSE(agent->transitionImage()->enabled());
    EXPECT_EQ(playButton(), nullptr);  // the menu went with its scene
    EXPECT_NE(ApplicationInitializer::instance(), nullptr);     // the start-up component stayed
}

TEST_F(MenuSceneTest, SavedLevelOneGoesStraightIntoTheGame) {
    launch(1);
    settle();
    EXPECT_EQ(activeScene(), "GameScene");
}

// The gear opens the settings popup over the menu; both switches are saved at
// once, reach the scene's audio and haptic managers, and hold across a relaunch.
TEST_F(MenuSceneTest, SettingsSurviveARelaunch) {
    rt::Graphics::useNullDevice();
    rt::Graphics::setScreenSize(540, 960);
    // Declared in the test body so that it lives through both runs, including the relaunch below.
    rt::AudioDevice device(rt::AudioOutput::null());
    auto data = rt::Assets::load<DataSO>("data/save/data");
    auto tap = [](const std::string& name) {
        rt::ScriptedInput::instance().tap(screenPointOf(name));
        tick(3);
    };
    launch(3);
    tick(3);
    EXPECT_TRUE(AudioManager::instance()->isSoundOn());
    tap("SettingsButton");
    auto* popup = rt::findObjectsOfType<UISettingsPopup>().front();
    tick(30);
    EXPECT_TRUE(popup->soundButton()->state());
    EXPECT_TRUE(popup->vibrationButton()->state());
    tap("SoundToggle");
    tap("VibrationToggle");
    // The two switches are stored with opposite senses: sound off is saved as sound = false, but
    // vibration off as disableHaptic = true.
    EXPECT_FALSE(data->sound);
    EXPECT_TRUE(data->disableHaptic);
    EXPECT_FALSE(AudioManager::instance()->isSoundOn());
    EXPECT_FALSE(HapticManager::instance()->isActive());
    tap("CloseButton");  // over the play button: the menu stays
    tick(30);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // A tap that fell through the popup to the play button would have started a scene change, so
    // none may be running.
    EXPECT_FALSE(SceneManager::instance()->sceneOperation());
    EXPECT_EQ(activeScene(), "MainMenuScene");

    // A new run reads the saved choices.
    rt::Runtime::shutdown();
    rt::Runtime::create({.fixedStep = true});
    rt::Assets::setRoot((fs::path(dir) / "assets").string());
    // Loaded again after the new root is set, since the old pointer belongs to the previous run's
    // record and would show its values even if nothing had been saved.
    data = rt::Assets::load<DataSO>("data/save/data");
    launch(3);
    tick(3);
    EXPECT_FALSE(data->sound);
    EXPECT_TRUE(data->disableHaptic);
    EXPECT_FALSE(AudioManager::instance()->isSoundOn());
    EXPECT_FALSE(HapticManager::instance()->isActive());
    tap("SettingsButton");
    // The earlier popup went with its runtime, so the old pointer must not be used and the new one
    // is looked up.
    popup = rt::findObjectsOfType<UISettingsPopup>().front();
    EXPECT_FALSE(popup->soundButton()->state());
    EXPECT_FALSE(popup->vibrationButton()->state());
}

// The language row steps through the tables: every label reads the new one at
// once, and the choice holds across a relaunch whatever the device says.
TEST_F(MenuSceneTest, ALanguageChoiceAppliesAtOnceAndSurvivesARelaunch) {
    rt::Graphics::useNullDevice();
    rt::Graphics::setScreenSize(540, 960);
    rt::DeviceProfile profile;
    // The device keeps saying English through both runs, so the other language found after the
    // relaunch can only come from the saved choice.
    profile.locale = rt::DeviceLocale{"en", "US"};
    rt::Device::setProfile(profile);
    auto tap = [](const std::string& name) {
        rt::ScriptedInput::instance().tap(screenPointOf(name));
        tick(3);
    };
    auto label = [](const std::string& name) {
        // Passing true includes inactive objects, so a label is found even while its screen is
        // hidden.
        for (rt::Text* t : rt::findObjectsOfType<rt::Text>(true))
            if (t->gameObject().name() == name) return t->text();
        // A missing label gives a telling text in place of a crash, and the comparison that fails
        // will show it.
        return std::string("(no " + name + ")");
    };
    launch(3);
    tick(3);
    EXPECT_EQ(Localization::languageInUse(), "en");
    tap("SettingsButton");
    tick(30);
    EXPECT_EQ(label("Name"), "English");
    auto tables = Localization::tableNames();
    auto en = std::find(tables.begin(), tables.end(), "en");
    // The test steps one table forward and then two back, so English needs a neighbour on each
    // side; without this check *(en + 1) or *(en - 1) could read outside the list.
    ASSERT_TRUE(en != tables.end() && en + 1 != tables.end() && en != tables.begin());
    tap("NextLanguage");
    EXPECT_EQ(Localization::languageInUse(), *(en + 1));
    EXPECT_EQ(label("Name"), Localization::localized("English"));
    EXPECT_EQ(label("LanguageLabel"), Localization::localized("LANGUAGE"));
    // If the lookup merely gave back its key, the line above would still pass; this one proves the
    // text was really translated.
    EXPECT_NE(label("LanguageLabel"), "LANGUAGE");
    // Two steps back from the table after English pass over English and land on the one before it.
    tap("PreviousLanguage");
    tap("PreviousLanguage");
    EXPECT_EQ(Localization::languageInUse(), *(en - 1));
    EXPECT_EQ(rt::Assets::load<SettingsSO>("data/save/settings")->language, *(en - 1));

    rt::Runtime::shutdown();
    rt::Runtime::create({.fixedStep = true});
    rt::Assets::setRoot((fs::path(dir) / "assets").string());
    launch(3);
    tick(3);
    EXPECT_EQ(Localization::languageInUse(), *(en - 1));
    tap("SettingsButton");
    EXPECT_EQ(label("LanguageLabel"), Localization::localized("LANGUAGE"));
    rt::Device::resetProfile();
}

// A save of an older data version is migrated by the menu scene's own steps,
// once: afterwards it is stored, and loads, at the build's version.
TEST_F(MenuSceneTest, AnOlderSaveMigratesOnceToTheBuildVersion) {
    const std::string saves = dir + "/data/savedata/";
    fs::create_directories(saves);
    // The saves are written before the scene is loaded, so the database finds them at launch.
    // Version 99000 is below the build's 100000, which is what triggers the migration.
    rt::Storage::writeAllBytes(saves + "DataSO_0.sdata", NrbfString::wrap(R"({"level":6,"money":3,"version":99000})"));
    rt::Storage::writeAllBytes(saves + "GameStateSO_1.sdata", NrbfString::wrap("{}"));
    rt::Storage::writeAllBytes(saves + "SettingsSO_2.sdata", NrbfString::wrap(R"({"language":""})"));
    rt::Storage::writeAllBytes(saves + "SkinsSO_3.sdata", NrbfString::wrap(R"({"_owned":[],"_worn":0})"));
    // Both runs use the same data folder. Run 0 migrates the save and stores it; run 1 must find
    // 100000 already there and log no migration.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        rt::LogCapture log;
        rt::Runtime::create({.fixedStep = true});
        rt::Assets::setRoot((fs::path(dir) / "assets").string());  // a fresh launch reads the records anew
        rt::SceneLoader::get().loadScene("MainMenuScene");
        tick();
        EXPECT_EQ(log.contains("[Database::migrateDB] Migration started."), run == 0);
        EXPECT_EQ(log.contains("[DBMigrationManager::migrate] Migrated to Version: 'V100' Filename: 'DataSO' Json: "
                               R"({"level":6,"money":3,"version":100000})"),
                  run == 0);
        EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
        auto data = rt::Assets::load<DataSO>("data/save/data");
        EXPECT_EQ(data->version, 100000);
        EXPECT_EQ(data->level, 6);
        // Reads the file itself, because the record in memory could hold the new version without
        // its ever having been written.
        EXPECT_EQ(rt::Json::parse(NrbfString::unwrap(rt::Storage::readAllBytes(saves + "DataSO_0.sdata")))["version"],
                  100000);
    }
}

// The menu shows the level about to be played as its race looks: that level's
// terrain colour, sky and fog, and a pedestal of its road and border.
TEST_F(MenuSceneTest, TheBackdropTakesTheLookOfTheLevelAboutToBePlayed) {
    // After the last level the list starts again from the first.
    rt::Assets::setRoot((fs::path(dir) / "assets").string());
    const auto levels = rt::Assets::load<LevelList>("data/levels/level_list")->levels();
    const int count = int(levels.size());
    // The index is (saved level - 1) % count, so level 2 gives index 1, and count + 2 gives count
    // + 1, which wraps to 1 again. The list can't be empty, as its size is the divisor.
    for (int savedLevel : {10, 2, count + 2}) {
        SCOPED_TRACE(savedLevel);
        rt::Runtime::shutdown();
        rt::Runtime::create({.fixedStep = true});
        rt::Assets::setRoot((fs::path(dir) / "assets").string());
        launch(savedLevel);
        // Taken from the list as loaded in this run, not from the copy read before the loop, so
        // that it can be compared with what this run's backdrop holds.
        auto palette = rt::Assets::load<LevelList>("data/levels/level_list")->levels()[size_t((savedLevel - 1) % count)]->colorPallete();
        auto* backdrop = rt::findObjectOfType<MenuBackdrop>();
        ASSERT_NE(backdrop, nullptr);
        ASSERT_NE(backdrop->levelToPlay(), nullptr);
        EXPECT_EQ(backdrop->levelToPlay()->colorPallete(), palette);
        EXPECT_EQ(backdrop->_scenery->palette(), palette);
        EXPECT_FALSE(backdrop->_scenery->tiles().empty());
        EXPECT_EQ(rt::RenderSettings::get().fogColor, palette->fogColor());
        EXPECT_EQ(rt::RenderSettings::get().skybox, palette->skyboxMaterial());
        rt::MeshRenderer* pedestal = backdrop->_pedestal.get();
        ASSERT_NE(pedestal, nullptr);
        EXPECT_EQ(pedestal->sharedMaterials(), palette->groundMaterials());
        ASSERT_NE(pedestal->getComponent<rt::MeshFilter>()->sharedMesh(), nullptr);
        // One part of the mesh for the road and one for the border, to go with the ground
        // materials checked above.
        EXPECT_EQ(pedestal->getComponent<rt::MeshFilter>()->sharedMesh()->subMeshCount(), 2);
    }
}

// The menu picks the level as the race does, from the same list document.
TEST_F(MenuSceneTest, TheBackdropListsTheRacesLevels) {
    // Searches depth first, an object's own components before its children, and returns the
    // _levelList of the first component of that type, or null. It is a std::function because a
    // plain lambda can't call itself by name. The pointer leads into the document passed in, which
    // must stay alive while it is used.
    std::function<const rt::Json*(const rt::Json&, const std::string&)> levelsOf =
        [&](const rt::Json& object, const std::string& type) -> const rt::Json* {
        if (object.contains("components"))
            for (const auto& c : object["components"])
                if (c.at("type") == type) return &c.at("fields").at("_levelList");
        if (object.contains("children"))
            for (const auto& child : object["children"])
                if (const rt::Json* found = levelsOf(child, type)) return found;
        return nullptr;
    };
    auto scene = [](const char* name) {
        std::ifstream in(fs::path(JR_SOURCE_DIR) / "assets" / "scenes" / name);
        return rt::Json::parse(in);
    };
    const rt::Json menu = scene("MainMenuScene.json"), race = scene("GameScene.json");
    const rt::Json *menuLevels = nullptr, *raceLevels = nullptr;
    // Once a list is found it is kept and the later objects aren't searched, so the first match in
    // document order wins.
    for (const auto& o : menu["objects"]) menuLevels = menuLevels ? menuLevels : levelsOf(o, "MenuBackdrop");
    for (const auto& o : race["objects"]) raceLevels = raceLevels ? raceLevels : levelsOf(o, "GameDataManager");
    ASSERT_NE(menuLevels, nullptr);
    ASSERT_NE(raceLevels, nullptr);
    // Pins the path itself as well, so the two scenes can't pass by agreeing on some other list.
    EXPECT_EQ(*raceLevels, "data/levels/level_list");
    EXPECT_EQ(*menuLevels, *raceLevels);
}

} // namespace
