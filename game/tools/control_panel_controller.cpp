/*
 * Opens and closes a tool panel when three fingers are held in the upper half of the screen.
 * update() counts the frames of the hold, and togglePanel() flips the panel and restarts the
 * count. Level changes go through refresh(), which rewrites the texts and saves the game, while
 * resetting the save or restarting the level reloads the active scene. The light sliders act
 * directly on their lights and save nothing.
 */
#include "game/tools/control_panel_controller.h"

#include "framework/data/database.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/ui_actions.h"

RT_REGISTER_COMPONENT(ControlPanelController)
RT_UI_METHOD(ControlPanelController, hidePanel)
RT_UI_METHOD(ControlPanelController, increaseLevel)
RT_UI_METHOD(ControlPanelController, increaseGold)
RT_UI_METHOD(ControlPanelController, resetSave)
RT_UI_METHOD(ControlPanelController, restartLevel)
RT_UI_METHOD(ControlPanelController, updateLight1)
RT_UI_METHOD(ControlPanelController, updateLight2)
RT_UI_METHOD(ControlPanelController, updateLight3)

using TolvarLib::Database;

void ControlPanelController::awake() {
    check3FingerCounter = check3FingerDuration;
    refresh();
    // Only the panel is hidden; this object is kept active so that update() can go on watching for
    // the gesture.
    gameObject().setActive(true);
    if (panel) panel->setActive(false);
}

void ControlPanelController::update() {
    // The count is in frames, not seconds, and a single frame without the gesture starts it again.
    // With a duration of 60 the panel toggles on the 60th matching frame in a row.
    if (checkThreeFingers()) --check3FingerCounter;
    else check3FingerCounter = check3FingerDuration;
    if (check3FingerCounter <= 0) togglePanel();
}

bool ControlPanelController::checkThreeFingers() const {
    // A touch lifted this frame is still listed, but it is no longer down.
    std::vector<rt::Touch> down;
    for (const rt::Touch& t : rt::Input::touches())
        if (t.phase != rt::TouchPhase::Ended && t.phase != rt::TouchPhase::Canceled) down.push_back(t);
    // Exactly three: a fourth finger breaks the hold just as a lifted one does.
    if (down.size() != 3) return false;
    const float half = rt::Input::screenHeight() * 0.5f;
    bool upper[3];
    // The comparison is strict, so on a screen 1000 high a touch at 500 does not count as upper.
    for (int i = 0; i < 3; ++i) upper[i] = down[i].position.y > half;
    if (upper[0] && upper[1] && upper[2]) return true;
    // Reached for each frame with three fingers down that are not all in the upper half, and shows
    // which of them missed.
    for (int i = 0; i < 3; ++i) rt::Log::info("T" + std::to_string(i + 1) + ": " + (upper[i] ? "True" : "False"));
    return false;
}

void ControlPanelController::togglePanel() {
    // Restarting the count here keeps the panel from flipping on the very next frame; fingers that
    // stay down toggle it again after another full duration.
    check3FingerCounter = check3FingerDuration;
    if (panel) panel->setActive(!panel->activeSelf());
    refresh();
}

void ControlPanelController::refresh() {
    if (data) {
        if (goldText) goldText->setText("Money: " + std::to_string(data->money));
        if (levelText) levelText->setText("Level: " + std::to_string(data->level));
    }
    // Every refresh also saves, even when there is no data to show, so opening or closing the
    // panel writes the game too.
    if (auto* db = Database::instance()) db->saveGame();
}

void ControlPanelController::hidePanel() {
    if (panel) panel->setActive(false);
}

void ControlPanelController::increaseLevel(int level) {
    if (data) data->level += level;
    refresh();
}

void ControlPanelController::increaseGold(int) { refresh(); }

void ControlPanelController::resetSave() {
    // The reload below happens even without a database.
    if (auto* db = Database::instance()) {
        db->reset();
        db->saveGame();
    }
    reloadScene();
}

void ControlPanelController::restartLevel() {
    // Saved before the reload is requested, so the current progress is written first.
    if (auto* db = Database::instance()) db->saveGame();
    reloadScene();
}

void ControlPanelController::reloadScene() {
    rt::SceneLoader& loader = rt::SceneLoader::get();
    // Uses the active scene's own name, so the panel works in whichever scene it is placed.
    loader.loadScene(loader.activeScene().name(), rt::LoadMode::Single);
}

void ControlPanelController::updateLight1(float value) {
    // The slider value picks a point between the two ends of the range: with 0.5 to 2.5, a value
    // of 0.25 gives 1.
    if (_light1) _light1->setIntensity(rt::mathf::lerp(_lightsRange.x, _lightsRange.y, value));
}

void ControlPanelController::updateLight2(float value) {
    if (_light2) _light2->setIntensity(rt::mathf::lerp(_lightsRange.x, _lightsRange.y, value));
}

// Left without behaviour: the panel has a third slider but no third light to drive.
void ControlPanelController::updateLight3(float) {}
