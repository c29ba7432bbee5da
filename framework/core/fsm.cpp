/*
 * Runs a machine whose transitions all work on _stack and _currentState. start() lets the concrete
 * machine fill its list, marks the machine active and then enters the initial state through
 * push(). From there push() and switchState() find the target by id before they touch anything,
 * and pop() returns to the state below. update() reaches the current state only while the machine
 * is active.
 */
#include "framework/core/fsm.h"

#include "platform/log/log.h"
#include <algorithm>
#include <stdexcept>

namespace TolvarLib::AI {

void FSM::onInitialize() { throw std::logic_error("[FSM::onInitialize] onInitialize method MUST BE overrided!"); }

void FSM::start() { initialize(); }

void FSM::initialize() {
    // Must come first: runFSM reads the list and the initial state chosen here. Choosing one does
    // not enter it; the push in runFSM does.
    onInitialize();
    _isActive = true;
    _initialized = true;
    runFSM();
}

void FSM::runFSM() {
    if (_currentState) {
        push(_currentState->stateID());
        return;
    }
    if (!_states || _states->empty()) return;
    rt::Log::warning("[FSM::runFSM] Initial state is not assigned. First state will be initialized automatically.");
    _currentState = _states->front();
    push(0);
}

// The first match wins when ids repeat; null entries are skipped.
std::shared_ptr<IState> FSM::bringState(int id) const {
    if (!_states) return nullptr;
    for (const auto& s : *_states)
        if (s && s->stateID() == id) return s;
    return nullptr;
}

void FSM::push(int state) {
    if (!_isActive) {
        rt::Log::info("FSM::push SM is not active yet!");
        return;
    }
    std::shared_ptr<IState> next = bringState(state);
    if (!next) {
        // Refused before anything changes: a stack entry must be a state.
        rt::Log::error("[FSM::push] no state has the id " + std::to_string(state));
        return;
    }
    // The old state exits but stays on the stack for pop(). With 0 on the stack, push(2) leaves 0,
    // 2; pop() then exits 2 and enters 0 again.
    if (!_stack.empty()) _stack.top()->onExit();
    _stack.push(next);
    _currentState = next;
    next->onEnter();
}

void FSM::pop() {
    if (!_isActive) {
        rt::Log::info("FSM::pop SM is not active yet!");
        return;
    }
    // One entry must remain, or top() below would read an empty stack.
    if (_stack.size() < 2) {
        rt::Log::warning("[FSM::runFSM] Last state of stack cannot be removed.");
        return;
    }
    // This copy keeps the state alive for its onExit() after the stack lets go of it.
    std::shared_ptr<IState> popped = _stack.top();
    _stack.pop();
    _currentState = _stack.top();
    popped->onExit();
    _currentState->onEnter();
}

void FSM::switchState(int state) {
    if (!_isActive) {
        rt::Log::info("FSM::switchState SM is not active yet!");
        return;
    }
    if (!_states) {
        rt::Log::info("FSM::changeState States is not initialized yet.");
        return;
    }
    std::shared_ptr<IState> next = bringState(state);
    if (!next) {
        rt::Log::error("[FSM::switchState] no state has the id " + std::to_string(state));
        return;
    }
    if (_currentState) {
        _currentState->onExit();
        // The top is replaced, so the depth stays the same: 0, 1 becomes 0, 2 after
        // switchState(2).
        if (!_stack.empty()) _stack.pop();
    }
    _stack.push(next);
    _currentState = next;
    next->onEnter();
}

void FSM::setInitialState(int state) {
    const int count = _states ? static_cast<int>(_states->size()) : 0;
    if (state < 0 || state >= count)
        throw std::out_of_range("[FSM:setInitialState] Out of index array! List count: " + std::to_string(count) +
                                " Current Index: " + std::to_string(state));
    _initalState = state;
    _currentState = bringState(state);
}

void FSM::restart() {
    if (_currentState) _currentState->onExit();
    // -1 means that setInitialState was never called; the restart then uses 0.
    if (_initalState == -1) _initalState = 0;
    setInitialState(_initalState);
    if (_currentState) _currentState->onEnter();
}

void FSM::addState(std::shared_ptr<IState> state) {
    if (!_states) _states.emplace();
    _states->push_back(std::move(state));
}

void FSM::addStates(const StateList& states) {
    if (!_states) _states.emplace();
    _states->insert(_states->end(), states.begin(), states.end());
}

void FSM::removeState(const std::shared_ptr<IState>& state) {
    if (!_states) return;
    auto it = std::find(_states->begin(), _states->end(), state);
    if (it != _states->end()) _states->erase(it);
}

// Counts list positions, not ids: index 1 and count 2 of four states keep the first and the last.
void FSM::removeStates(int index, int count) {
    const int size = _states ? static_cast<int>(_states->size()) : 0;
    if (index < 0 || count < 0 || index + count > size)
        throw std::out_of_range("[FSM::removeStates] index " + std::to_string(index) + " and count " +
                                std::to_string(count) + " are outside the " + std::to_string(size) + " states");
    _states->erase(_states->begin() + index, _states->begin() + index + count);
}

void FSM::update() {
    if (_currentState && _isActive) _currentState->onUpdate();
}

void FSM::onEnable() {
    // As the machine has always done: the push runFSM makes is refused because the
    // machine is still inactive, so the current state is kept and not re-entered.
    if (_initialized) runFSM();
    _isActive = true;
}

// No onExit() is called; updates and transitions are just refused until the machine is active
// again.
void FSM::onDisable() { _isActive = false; }

} // namespace TolvarLib::AI
