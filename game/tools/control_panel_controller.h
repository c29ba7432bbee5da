// The hidden developer panel: holding three fingers on the upper half of the
// screen for check3FingerDuration frames toggles it. It shows the saved level
// and money, raises the level, resets or re-saves the progress, restarts the
// scene and sets light intensities from sliders. Every refresh writes the
// save, so the values shown are always the saved ones.
#pragma once
#include "framework/data/data_so.h"
#include "platform/math/vector.h"
#include "platform/render/light.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include <memory>

class ControlPanelController : public rt::Behaviour {
public:
    void hidePanel();
    void increaseLevel(int level);
    // Refreshes and saves; the money itself is left alone.
    void increaseGold(int gold);
    void resetSave();
    void restartLevel();
    void updateLight1(float value);
    void updateLight2(float value);
    void updateLight3(float value);

    bool panelShown() const { return panel && panel->activeSelf(); }
    int fingerCounter() const { return check3FingerCounter; }

    void awake() override;
    void update() override;

    std::shared_ptr<DataSO> data;
    rt::Ref<rt::Text> levelText;
    rt::Ref<rt::Text> goldText;
    rt::Ref<rt::GameObject> panel;
    rt::Vector2 _lightsRange{0, 1};
    rt::Ref<rt::Light> _light1;
    rt::Ref<rt::Light> _light2;
    rt::Ref<rt::Light> _light3;
    int check3FingerDuration = 60;
    int check3FingerCounter = 0;

    FIELDS_AS("_data, _levelText, _goldText, _panel, _lightsRange, _light1, _light2, _light3, _check3FingerDuration",
              data, levelText, goldText, panel, _lightsRange, _light1, _light2, _light3, check3FingerDuration)

private:
    bool checkThreeFingers() const;
    void togglePanel();
    void refresh();
    void reloadScene();
};
