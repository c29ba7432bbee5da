// How a scene change is hidden: a transition brings the full-screen cover
// image up and takes it away, and says whether the loading bar shows while the
// screen is covered. DefaultTransition fades the cover's opacity; with all
// durations 0 (how the scene manager uses it) the cover snaps at once and the
// completion runs before the call returns.
#pragma once
#include <functional>
#include <memory>

namespace rt {
class Image;
}

namespace TolvarLib {

class ISceneTransition {
public:
    using Callback = std::function<void()>;
    virtual ~ISceneTransition() = default;

    // Cover image to full opacity, then the callback.
    virtual void onTransitionIn(rt::Image* transitionImage, Callback onTransitionComplete) = 0;
    // Cover image to zero opacity, then the callback.
    virtual void onTransitionOut(rt::Image* transitionImage, Callback onTransitionComplete) = 0;

    virtual float transitionInDuration() const = 0;
    virtual void setTransitionInDuration(float seconds) = 0;
    virtual float transitionOutDuration() const = 0;
    virtual void setTransitionOutDuration(float seconds) = 0;
    virtual float waitForSecAfterTransitionIn() const = 0;
    virtual void setWaitForSecAfterTransitionIn(float seconds) = 0;
    // Carried with the others; nothing waits on it.
    virtual float waitForSecAfterTransitionOut() const = 0;
    virtual void setWaitForSecAfterTransitionOut(float seconds) = 0;

    virtual bool showLoadingBar() const = 0;
};

// Stores the durations; subclasses supply the cover's motion.
class SceneTransition : public ISceneTransition {
public:
    // Throw until a subclass overrides them.
    void onTransitionIn(rt::Image* transitionImage, Callback onTransitionComplete) override;
    void onTransitionOut(rt::Image* transitionImage, Callback onTransitionComplete) override;
    bool showLoadingBar() const override;

    float transitionInDuration() const override { return _transitionInDuration; }
    void setTransitionInDuration(float s) override { _transitionInDuration = s; }
    float transitionOutDuration() const override { return _transitionOutDuration; }
    void setTransitionOutDuration(float s) override { _transitionOutDuration = s; }
    float waitForSecAfterTransitionIn() const override { return _waitForSecAfterTransitionIn; }
    void setWaitForSecAfterTransitionIn(float s) override { _waitForSecAfterTransitionIn = s; }
    float waitForSecAfterTransitionOut() const override { return _waitForSecAfterTransitionOut; }
    void setWaitForSecAfterTransitionOut(float s) override { _waitForSecAfterTransitionOut = s; }

protected:
    SceneTransition(float transitionInDuration, float transitionOutDuration, float waitForSecAfterTransitionIn,
                    float waitForSecAfterTransitionOut)
        : _transitionInDuration(transitionInDuration), _transitionOutDuration(transitionOutDuration),
          _waitForSecAfterTransitionIn(waitForSecAfterTransitionIn),
          _waitForSecAfterTransitionOut(waitForSecAfterTransitionOut) {}

private:
    float _transitionInDuration;
    float _transitionOutDuration;
    float _waitForSecAfterTransitionIn;
    float _waitForSecAfterTransitionOut;
};

// A fade of the cover's opacity, eased with the tween library's default.
class DefaultTransition : public SceneTransition {
public:
    DefaultTransition() : SceneTransition(0, 0, 0, 0) {}

    // A new instance with every duration 0 on each call (never shared).
    static std::shared_ptr<DefaultTransition> defaultTransition() { return std::make_shared<DefaultTransition>(); }

    void onTransitionIn(rt::Image* transitionImage, Callback onTransitionComplete) override;
    void onTransitionOut(rt::Image* transitionImage, Callback onTransitionComplete) override;
    bool showLoadingBar() const override { return true; }

private:
    static void fade(rt::Image* image, float to, float duration, Callback onComplete);
};

} // namespace TolvarLib
