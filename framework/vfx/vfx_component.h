// The base of every pooled effect: it remembers where it started, knows the
// factory that lent it, gives itself back, and offers hooks that derived
// effects fill in (play, pause, stop, suspend, resume). It stops updating
// while the game is paused ("UI.PauseGame" / "UI.ResumeGame") and leaves a
// parent that is about to be released ("GameObjectWillBeReleased").
#pragma once
#include "framework/core/event.h"
#include "framework/pool/object_pool.h"
#include "framework/vfx/vfx_types.h"
#include "platform/math/vector.h"

namespace TolvarLib {

class IFactory;

class VFXComponent : public rt::Behaviour, public IPooledObject {
public:
    static constexpr const char* PARENT_RELEASED_EVENT = "GameObjectWillBeReleased";
    static constexpr const char* PAUSE_EVENT = "UI.PauseGame";
    static constexpr const char* RESUME_EVENT = "UI.ResumeGame";
    static constexpr const char* RELEASED_EVENT = "PooledVFXReleased";

    virtual void onInitialize();
    virtual void onPrepareForReuse();
    virtual void play() {}
    virtual void pause() {}
    virtual void stop() {}
    virtual void finish() {}
    virtual bool isPlaying() const { return false; }
    virtual bool isPaused() const { return false; }
    virtual void setScale(float scaleFactor);
    virtual void onAwake() {}
    virtual void onUpdate() {}
    virtual void onDisableEffect() {}
    virtual void onEnableEffect() {}
    virtual void onApplicationQuitEffect() {}
    virtual void onSuspend() {}
    virtual void onResume() {}
    void release() override;
    void prepareForReuse() override;
    int categoryType() const override { return static_cast<int>(_factoryType); }
    int entityType() const override { return static_cast<int>(_entityType); }

    void setActiveEffect(bool state);
    void setSuspend();
    bool isActive() const { return _isActive; }
    bool isReleased() const { return _isReleased; }
    IFactory* factory() const { return _VFXFactory; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onApplicationQuit() override { onApplicationQuitEffect(); }

    FactoryType _factoryType = FactoryType::VFX;
    VFXType _entityType = VFXType::GrassCut;
    FIELDS(_factoryType, _entityType)

protected:
    IFactory* _VFXFactory = nullptr;
    rt::Vector3 _initialPosition;
    rt::Vector3 _initialLocalScale{1, 1, 1};
    bool _isPlayed = false;
    bool _isActive = true;
    bool _isReleased = true;

private:
    void onParentObjectWillBeReleased(rt::Object* sender, const Event<rt::GameObject*>& e);
    void onPauseGame(rt::Object* sender, const Event<rt::Component*>& e);
    void onResumeGame(rt::Object* sender, const Event<rt::Component*>& e);
};

} // namespace TolvarLib
