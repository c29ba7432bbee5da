// The screen shown when the player's jelly has finished: the win or the lose
// panel, and next and replay buttons that both reload the current scene (the
// saved level number has already moved on, or not, so the reload builds the
// right level).
#pragma once
#include "platform/scene/component.h"
#include <functional>
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"


class UILevelComplete : public rt::Behaviour {
public:
    rt::GameObject* youWinPanel() const { return _youWinPanel.get(); }
    rt::GameObject* youLosePanel() const { return _youLosePanel.get(); }
    rt::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    void setup(rt::CanvasGroup* canvasGroup, rt::GameObject* youWinPanel, rt::GameObject* youLosePanel);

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

public:
    // The designer calls the screen's group `canvasGroup`.
    void visitFields(rt::FieldIO& io) override {
        io.fields("_youWinPanel, _youLosePanel, canvasGroup", _youWinPanel, _youLosePanel, _canvasGroup);
    }
};
