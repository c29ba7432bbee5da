/*
 * Tests a state machine that keeps its states on a stack, mostly by running it inside the runtime.
 * A machine with four logging states is created on a game object, a tick initializes and starts
 * it, and the test then pushes, pops, switches or restarts and compares the logged enter, exit and
 * update calls with the expected order. The starting state has to be chosen before that first
 * tick, because initialization reads it.
 */
#include <gtest/gtest.h>

#include "framework/core/fsm.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib::AI;

namespace {

// A line at that level containing the text (callback failures carry a prefix).
bool logged(const rt::LogCapture& log, rt::LogLevel level, const std::string& part) {
    for (const std::string& t : log.texts(level))
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// States that log their calls as "enter 1", "exit 2", "update 0".
struct Logged : State {
    // Keeps a reference, not a copy: the four states write into the machine's one list, so it
    // shows that an exit comes before the next enter.
    Logged(int id, IFSM* owner, std::vector<std::string>& log) : State(id, owner), calls(log) {}
    void onEnter() override { calls.push_back("enter " + std::to_string(stateID())); }
    void onExit() override { calls.push_back("exit " + std::to_string(stateID())); }
    void onUpdate() override { calls.push_back("update " + std::to_string(stateID())); }
    std::vector<std::string>& calls;
};

struct Machine : FSM {
    int initial = -1;
    std::vector<std::string> calls;
    void onInitialize() override {
        _states.emplace();
        // Each id equals the state's position in the list, so the index taken by `setInitialState`
        // and the id taken by `push` name the same state. The index is checked against the list,
        // so the states go in first.
        for (int i = 0; i < 4; ++i) addState(std::make_shared<Logged>(i, this, calls));
        if (initial >= 0) setInitialState(initial);
    }
    using FSM::bringState;
};

using Calls = std::vector<std::string>;

class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    Machine& started(int initial) {
        auto& m = rt::GameObject::create("Machine").addComponent<Machine>();
        m.initial = initial;
        rt::Runtime::current().tick();  // start, then one update
        m.calls.clear();
        return m;
    }
};

TEST_F(FsmTest, StartsInTheInitialStateOrWarnsAndTakesTheFirst) {
    auto& m = rt::GameObject::create("A").addComponent<Machine>();
    m.initial = 1;
    rt::LogCapture log;
    rt::Runtime::current().tick();
    EXPECT_EQ(m.calls, (Calls{"enter 1", "update 1"}));
    EXPECT_EQ(m.stackDepth(), 1u);

    auto& n = rt::GameObject::create("B").addComponent<Machine>();
    // `initial` is still -1 here, so the machine starts with no choice made, warns and takes state
    // 0.
    rt::Runtime::current().tick();
    EXPECT_EQ(n.calls, (Calls{"enter 0", "update 0"}));
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning,
                             "[FSM::runFSM] Initial state is not assigned. First state will be initialized automatically."));
}

TEST_F(FsmTest, PushPopAndSwitchWorkTheStack) {
    auto& m = started(1);
    m.push(2);
    EXPECT_EQ(m.calls, (Calls{"exit 1", "enter 2"}));
    EXPECT_EQ(m.stackDepth(), 2u);
    // A push leaves the old state below, a switch replaces the top: [1] becomes [1, 2], then [1,
    // 3], and the pop returns to 1 and enters it again.
    m.switchState(3);
    EXPECT_EQ(m.stackDepth(), 2u);
    EXPECT_EQ(m.activeState()->stateID(), 3);
    m.pop();
    EXPECT_EQ(m.calls, (Calls{"exit 1", "enter 2", "exit 2", "enter 3", "exit 3", "enter 1"}));
    EXPECT_EQ(m.activeState()->stateID(), 1);

    rt::LogCapture log;
    m.calls.clear();
    m.pop();  // the last state stays
    EXPECT_TRUE(m.calls.empty());
    EXPECT_EQ(m.stackDepth(), 1u);
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "[FSM::runFSM] Last state of stack cannot be removed."));
}

TEST_F(FsmTest, UnknownIdIsRefusedWithoutLeavingTheCurrentState) {
    auto& m = started(0);
    rt::LogCapture log;
    m.push(9);
    m.switchState(9);
    // An id is looked up before the current state is left; otherwise "exit 0" would be logged
    // here.
    EXPECT_TRUE(m.calls.empty());
    EXPECT_EQ(m.activeState()->stateID(), 0);
    EXPECT_TRUE(logged(log, rt::LogLevel::Error, "no state has the id 9"));
}

TEST_F(FsmTest, InitialStateOutsideTheListFails) {
    // Stands outside the runtime, so nothing initializes it and the three states are added by
    // hand; 5 and -1 both fall outside the indices 0 to 2.
    Machine m;
    m.addStates({std::make_shared<Logged>(0, &m, m.calls), std::make_shared<Logged>(1, &m, m.calls),
                 std::make_shared<Logged>(2, &m, m.calls)});
    try {
        m.setInitialState(5);
        FAIL() << "no failure";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[FSM:setInitialState] Out of index array! List count: 3 Current Index: 5");
    }
    EXPECT_THROW(m.setInitialState(-1), std::out_of_range);
}

TEST_F(FsmTest, BaseInitializeFailsLoudly) {
    FSM base;
    try {
        base.onInitialize();
        FAIL() << "no failure";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "[FSM::onInitialize] onInitialize method MUST BE overrided!");
    }
}

TEST_F(FsmTest, DisabledMachineRefusesAndReenablingKeepsTheState) {
    auto& m = started(2);
    m.setEnabled(false);
    rt::LogCapture log;
    m.push(1);
    m.pop();
    m.switchState(0);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "FSM::push SM is not active yet!"));
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "FSM::pop SM is not active yet!"));
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "FSM::switchState SM is not active yet!"));
    // Gives no update while disabled. The tick after enabling adds the single "update 2".
    rt::Runtime::current().tick();
    m.setEnabled(true);
    rt::Runtime::current().tick();
    EXPECT_EQ(m.calls, (Calls{"update 2"}));  // not re-entered
    EXPECT_TRUE(m.active());
}

TEST_F(FsmTest, RestartReentersTheInitialState) {
    auto& m = started(1);
    m.push(3);
    m.calls.clear();
    m.restart();
    EXPECT_EQ(m.calls, (Calls{"exit 3", "enter 1"}));
    EXPECT_EQ(m.stackDepth(), 2u);  // the stack is left alone
}

} // namespace
