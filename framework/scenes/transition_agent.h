// Shows the cover and the loading bar around a scene change. A transition
// decides how the cover comes and goes; while it is up the bar shows the
// further of a fake progress (advanced every frame) and the real progress the
// scene manager sends as "SceneLoadingProgress" (0.8 or more counts as done).
// The bar never moves back while the cover is up.
//
// Its creation step only hides the widgets: it neither registers itself as the
// singleton nor persists, so it must sit under an object that survives scene
// loads (the scene manager's), since it uncovers the scene that was loaded.
#pragma once
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/scenes/fake_loading.h"
#include "framework/scenes/scene_transition.h"
#include "platform/routines/routine.h"
#include "platform/object/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <functional>
#include <memory>

namespace TolvarLib {

class TransitionAgent : public SingletonDontDestroy<TransitionAgent> {
public:
    using Callback = std::function<void()>;

    // Covers the screen with `transition`, then calls onTransitionComplete.
    void transitionIn(std::shared_ptr<ISceneTransition> transition, Callback onTransitionComplete);
    // Uncovers the screen with `transition`, then calls onTransitionComplete.
    void transitionOut(std::shared_ptr<ISceneTransition> transition, Callback onTransitionComplete);

    void onSceneLoadingProgress(rt::Object* sender, const Event<float>& e);

    // Designer widgets (also settable from code).
    rt::Image* transitionImage() const { return _transitionImage.get(); }
    rt::Image* loadingBar() const { return _loadingBar.get(); }
    rt::Image* loadingBarBG() const { return _loadingBarBG.get(); }
    rt::Text* progressText() const { return _progressText.get(); }
    void setWidgets(rt::Image* transitionImage, rt::Image* loadingBar, rt::Image* loadingBarBG, rt::Text* progressText);

    bool showLoadingBar() const { return _showLoadingBar; }
    const FakeLoading& fakeLoading() const { return _fakeLoading; }

    void awake() override;
    void onEnable() override;
    void update() override;
    void onApplicationQuit() override;
    void onDestroy() override;

    FIELDS(_transitionImage, _loadingBar, _loadingBarBG, _progressText, _showLoadingBar, _fakeLoading)

private:
    void showLoadingWidgets();
    void hideLoadingWidgets();
    void removeProgressListener();
    rt::Routine waitThenCall(float seconds, Callback callback);

    rt::Ref<rt::Image> _transitionImage;
    rt::Ref<rt::Image> _loadingBar;
    rt::Ref<rt::Image> _loadingBarBG;
    rt::Ref<rt::Text> _progressText;
    bool _showLoadingBar = false;
    FakeLoading _fakeLoading;
    bool listening_ = false;
};

} // namespace TolvarLib
