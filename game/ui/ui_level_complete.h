// The screen shown when the player's jelly has finished: the win or the lose
// panel, and next and replay buttons that both reload the current scene (the
// saved level number has already moved on, or not, so the reload builds the
// right level).
#pragma once
#include "platform/scene/component.h"
#include <functional>
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <string>
#include <vector>


class UILevelComplete : public rt::Behaviour {
public:
    rt::GameObject* youWinPanel() const { return _youWinPanel.get(); }
    rt::GameObject* youLosePanel() const { return _youLosePanel.get(); }
    rt::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    void setup(rt::CanvasGroup* canvasGroup, rt::GameObject* youWinPanel, rt::GameObject* youLosePanel);

    // What the panels tell about the run just finished.
    struct Outcome {
        int level = 0;          // the level number played
        int reward = 0;         // coins earned
        int crashes = 0;        // the player's crashes
        float rivalMargin = 0;  // metres the rival was ahead when it finished (0: it did not)
    };
    // Stars for a run: one, plus one for each limit the crash count stays within.
    int starsFor(int crashes) const;
    // The lose panel's line: close finishes encourage, far ones say the margin.
    std::string loseLine(float rivalMargin) const;
    void setDetails(std::vector<rt::Ref<rt::Text>> levelTexts, std::vector<rt::Ref<rt::Text>> rewardTexts,
                    std::vector<rt::Ref<rt::Image>> stars, rt::Text* loseSubtitle);
    // Fills the panels' texts and stars.
    void present(bool playerWon, const Outcome& outcome);

    void show(bool playerWon);
    void hide();
    // Bound to the panels' buttons.
    void onNextLevelPressed();
    void onReplayPressed();

    // How the buttons reload. The default reloads the active scene at once in
    // single mode, without the transition cover; a replacement (null restores
    // the default) lets a start-up or a test route the reload elsewhere.
    using SceneReloader = std::function<void()>;
    static void setSceneReloader(SceneReloader reloader);
    static void reloadActiveScene();
    // The alternative with the cover: a single-mode load of the game scene
    // through the scene manager.
    static void reloadThroughSceneManager();

private:
    void reload();

    rt::Ref<rt::GameObject> _youWinPanel;
    rt::Ref<rt::GameObject> _youLosePanel;
    rt::Ref<rt::CanvasGroup> _canvasGroup;
    std::vector<rt::Ref<rt::Text>> _levelTexts;
    std::vector<rt::Ref<rt::Text>> _rewardTexts;
    std::vector<rt::Ref<rt::Image>> _stars;
    std::vector<int> _starCrashLimits{0, 2};
    rt::Color _starOnColor{1.0f, 0.78f, 0.16f, 1};
    rt::Color _starOffColor{0.8f, 0.82f, 0.9f, 1};
    rt::Ref<rt::Text> _loseSubtitle;
    float _closeMargin = 6;  // metres within which a loss was close
    rt::Ref<rt::GameObject> _winConfetti;  // shown (so bursting) with the win panel

    FIELDS(_youWinPanel, _youLosePanel, _canvasGroup, _levelTexts, _rewardTexts, _stars, _starCrashLimits, _starOnColor,
           _starOffColor, _loseSubtitle, _closeMargin, _winConfetti)
};
