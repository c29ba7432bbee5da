// A finite state machine component: a list of states with integer ids and a
// stack of entered states whose top is the current one, updated every frame.
// Concrete machines derive from FSM, fill the list in onInitialize() (usually
// with setInitialState) and derive their states from State. Ids are expected
// to run from 0 in list order (setInitialState checks the id as a list index).
#pragma once
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include <memory>
#include <optional>
#include <stack>
#include <string>
#include <vector>

namespace TolvarLib::AI {

class IState {
public:
    virtual ~IState() = default;
    virtual void onEnter() = 0;
    virtual void onExit() = 0;
    virtual void onUpdate() = 0;
    virtual int stateID() const = 0;
};

class IFSM {
public:
    virtual ~IFSM() = default;
    virtual void push(int state) = 0;
    virtual void pop() = 0;
    virtual void switchState(int state) = 0;
    virtual void addState(std::shared_ptr<IState> state) = 0;
    virtual void addStates(const std::vector<std::shared_ptr<IState>>& states) = 0;
    virtual void removeState(const std::shared_ptr<IState>& state) = 0;
    virtual void removeStates(int index, int count) = 0;
    virtual void restart() = 0;
    virtual rt::GameObject& gameObject() const = 0;
    template <class T>
    T* getComponent() const { return gameObject().template getComponent<T>(); }
};

class State : public IState {
public:
    State(int stateId, IFSM* owner) : _stateId(stateId), _owner(owner) {}
    void onEnter() override {}
    void onExit() override {}
    void onUpdate() override {}
    int stateID() const override { return _stateId; }

protected:
    int _stateId;
    IFSM* _owner;
    IState* _prevState = nullptr;
    IState* _nextState = nullptr;
    std::string _name;
};

class FSM : public rt::Behaviour, public IFSM {
public:
    using StateList = std::vector<std::shared_ptr<IState>>;

    void push(int state) override;
    void pop() override;
    void switchState(int state) override;
    void addState(std::shared_ptr<IState> state) override;
    void addStates(const StateList& states) override;
    void removeState(const std::shared_ptr<IState>& state) override;
    void removeStates(int index, int count) override;
    void restart() override;
    rt::GameObject& gameObject() const override { return rt::Component::gameObject(); }
    using rt::Component::getComponent;
    // The base fails: every concrete machine fills its states here.
    virtual void onInitialize();

    void setInitialState(int state);
    bool active() const { return _isActive; }
    void setActive(bool on) { _isActive = on; }
    IState* activeState() const { return _currentState.get(); }
    bool initialized() const { return _initialized; }
    size_t stackDepth() const { return _stack.size(); }

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

protected:
    std::shared_ptr<IState> bringState(int id) const;

    std::optional<StateList> _states;  // absent until the machine creates it
    std::stack<std::shared_ptr<IState>> _stack;
    std::shared_ptr<IState> _previousState;
    std::shared_ptr<IState> _currentState;
    bool _isActive = true;
    bool _initialized = false;
    int _initalState = -1;

private:
    void initialize();
    void runFSM();
};

} // namespace TolvarLib::AI
