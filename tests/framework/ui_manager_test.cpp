// The canvas stack: push, pop, present and dismiss with their appear and
// disappear calls in order, and the popups with their closing callbacks.
#include "framework/ui/popup_manager.h"
#include "framework/ui/ui_manager.h"
#include "null_runtime.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>

using namespace TolvarLib;

namespace {

// These tests drive the canvas stack and the popups frame by frame on a null runtime, without
// showing anything. Each fixture builds a small scene in SetUp, and the tests then call the
// manager, step frames with tick and compare the state before, during and after a transition.
// Appear and disappear calls from all three screens land in one shared list through this pointer,
// so their order across screens can be checked too. The pointer must be set before a screen can
// report.
std::vector<std::string>* gCalls = nullptr;

// Notes each notification as "<name> <call>".
class RecordingCanvas : public UIBaseMenuCanvas {
public:
    void menuWillAppear() override { note("willAppear"); }
    void menuDidAppear() override { note("didAppear"); }
    void menuWillDisappear() override { note("willDisappear"); }
    void menuDidDisappear() override { note("didDisappear"); }

private:
    void note(const char* what) { gCalls->push_back(gameObject().name() + " " + what); }
};

class UIManagerTest : public NullRuntimeTest {
protected:
    // The list is hooked up first and the manager is added last, when the tagged root and the
    // three screens already exist.
    void SetUp() override {
        NullRuntimeTest::SetUp();
        gCalls = &calls;
        rt::GameObject& root = rt::GameObject::create("UI");
        root.setTag(UIManager::UI_PARENT_TAG);
        root.addComponent<rt::RectTransform>();
        root.addComponent<rt::Canvas>();
        for (auto [name, type] : {std::pair{"Game", UIMenuType::Game}, {"Tutorial", UIMenuType::Tutorial},
                                  {"EndGame", UIMenuType::EndGame}}) {
            rt::GameObject& screen = rt::GameObject::create(name);
            screen.transform().setParent(&root.transform(), false);
            stretch(screen.addComponent<rt::RectTransform>());
            screen.addComponent<rt::Canvas>();
            screen.addComponent<RecordingCanvas>().setType(type);
            // The menu is the part that moves and fades while its screen is switched on and off as
            // a whole. It must stay the first child, because menu() takes the front one.
            rt::GameObject& menu = rt::GameObject::create(std::string(name) + "Menu");
            menu.transform().setParent(&screen.transform(), false);
            stretch(menu.addComponent<rt::RectTransform>());
            menu.addComponent<rt::CanvasGroup>();
            screens[name] = &screen;
        }
        manager = &rt::GameObject::create("UIManager").addComponent<UIManager>();
        tick(2);  // start shows the first screen; it did appear by the next frame
    }
    // Anchors at opposite corners with no extra size make the rect follow its parent, so positions
    // and heights in the tests come from the root canvas.
    static void stretch(rt::RectTransform& r) {
        r.setAnchors({0, 0}, {1, 1});
        r.setSizeDelta({0, 0});
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // Counts 60 frames to the second, and the added half rounds to the nearest frame: 0.4 s gives
    // 24 frames, enough to outlast a 0.35 s transition of 21.
    static void seconds(float s) { tick(int(s * 60 + 0.5f)); }
    // The name must be one of the three made in SetUp; any other would insert a null entry and
    // then dereference it.
    bool active(const char* name) { return screens[name]->activeSelf(); }
    rt::Transform& menu(const char* name) { return *screens[name]->transform().children().front(); }
    std::vector<UIMenuType> stack() const {
        std::vector<UIMenuType> out;
        for (auto& p : manager->activeMenuStack()) out.push_back(p.canvas->type());
        return out;
    }
    // Hands over the calls so far and empties the list in place, so gCalls stays valid and the
    // next check sees only newer calls.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::map<std::string, rt::GameObject*> screens;
    UIManager* manager = nullptr;
};

TEST_F(UIManagerTest, StartsOnTheFirstScreen) {
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game willAppear", "Game didAppear"}));
    EXPECT_TRUE(active("Game"));
    EXPECT_FALSE(active("Tutorial"));
    EXPECT_FALSE(active("EndGame"));
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
}

TEST_F(UIManagerTest, PushSlidesInAndPopGoesBack) {
    takeCalls();
    manager->push(UIMenuType::EndGame);
    EXPECT_TRUE(active("EndGame"));
    EXPECT_EQ(screens["EndGame"]->getComponent<rt::Canvas>()->sortingOrder(), 1);
    EXPECT_EQ(manager->currentPresentation().canvas->type(), UIMenuType::EndGame);
    // Both "will" calls are made inside push, before a frame has run; the "did" calls wait for the
    // end of the slide.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"EndGame willAppear", "Game willDisappear"}));
    tick();
    EXPECT_GT(menu("EndGame").localPosition().x, 100.0f);  // coming in from the right
    seconds(0.4f);
    EXPECT_NEAR(menu("EndGame").localPosition().x, 0, 1e-3f);
    EXPECT_FALSE(active("Game"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"EndGame didAppear", "Game didDisappear"}));

    // The callback holds this by reference and runs in a later frame, so it has to outlive the
    // ticks below.
    bool completed = false;
    manager->pop(0.35f, TransitionType::Slide, [&] { completed = true; });
    EXPECT_TRUE(active("Game"));
    EXPECT_TRUE(active("EndGame"));  // drawn on top until the transition ends
    // The stack changes within pop itself, although the leaving screen stays active until the
    // slide is over.
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
    seconds(0.4f);
    EXPECT_FALSE(active("EndGame"));
    EXPECT_TRUE(completed);
    // The list was not taken after pop, so it holds the whole sequence, with the entering screen
    // ahead of the leaving one in each pair.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game willAppear", "EndGame willDisappear", "Game didAppear",
                                                     "EndGame didDisappear"}));
}

TEST_F(UIManagerTest, PopToAKindUnwindsTheStack) {
    manager->push(UIMenuType::Tutorial, 0);
    manager->push(UIMenuType::EndGame, 0);
    // Lets the two zero-length pushes finish, so that their calls are dropped here and not mixed
    // with those of the pop.
    tick(2);
    takeCalls();
    manager->pop(UIMenuType::Game);
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
    // EndGame is told twice that it will disappear: once as the stack unwinds, and again as the
    // screen that the transition to Game leaves.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"EndGame willDisappear", "EndGame didDisappear", "Tutorial willDisappear",
                                        "Tutorial didDisappear", "Game willAppear", "EndGame willDisappear"}));
    EXPECT_FALSE(active("Tutorial"));
    seconds(0.4f);
    EXPECT_TRUE(active("Game"));
    EXPECT_FALSE(active("EndGame"));

    // A kind not on the stack stops at the bottom; the bottom screen is never removed.
    manager->push(UIMenuType::EndGame, 0);
    tick(2);
    manager->pop(UIMenuType::Tutorial, 0);
    tick(2);
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
    manager->pop();
    manager->dismiss(0);
    manager->pop(UIMenuType::Game);
    // Half a second of frames, so a transition wrongly started by one of the three calls would
    // have time to show.
    tick(30);
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
    EXPECT_TRUE(active("Game"));
}

TEST_F(UIManagerTest, FadeCrossesTheTwoMenus) {
    manager->push(UIMenuType::Tutorial, 0.35f, TransitionType::FadeIn);
    auto* in = menu("Tutorial").gameObject().getComponent<rt::CanvasGroup>();
    auto* out = menu("Game").gameObject().getComponent<rt::CanvasGroup>();
    seconds(0.15f);
    EXPECT_GT(in->alpha(), 0.2f);
    EXPECT_LT(in->alpha(), 1.0f);
    // The two alphas are complementary: whatever the menu coming in has gained, the one going out
    // has lost.
    EXPECT_NEAR(in->alpha() + out->alpha(), 1.0f, 1e-3f);
    seconds(0.25f);
    EXPECT_FLOAT_EQ(in->alpha(), 1);
    EXPECT_FALSE(active("Game"));
}

TEST_F(UIManagerTest, PresentDropsInAndPopDismisses) {
    takeCalls();
    manager->present(UIMenuType::EndGame);
    // Unlike push, present makes no appear or disappear calls when it starts, and the screen below
    // stays active throughout.
    EXPECT_TRUE(takeCalls().empty());
    // Read from the stretched rect, since the menu starts one full screen height above its resting
    // place.
    float height = screens["EndGame"]->getComponent<rt::RectTransform>()->rect().height;
    EXPECT_NEAR(menu("EndGame").localPosition().y, height, 1);
    seconds(0.4f);
    EXPECT_NEAR(menu("EndGame").localPosition().y, 0, 1e-3f);
    EXPECT_TRUE(active("Game"));

    manager->pop();  // a presented screen is dismissed
    EXPECT_EQ(stack(), std::vector{UIMenuType::Game});
    seconds(0.2f);
    EXPECT_TRUE(active("EndGame"));  // still leaving
    seconds(0.2f);
    EXPECT_FALSE(active("EndGame"));
    EXPECT_TRUE(active("Game"));

    manager->present(UIMenuType::Tutorial);
    bool completed = false;
    // With no duration the dismissal ends inside the call, even though the presentation has only
    // just begun: the callback has run and the screen is off without a tick.
    manager->dismiss(0, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_FALSE(active("Tutorial"));
}

TEST_F(UIManagerTest, MissingKindFailsBeforeAnythingChanges) {
    screens["Tutorial"]->getComponent<RecordingCanvas>()->setType(UIMenuType::Game);  // no Tutorial any more
    manager->initalize();
    // Taken after the second initalize, so the comparison covers only the two calls that throw.
    auto before = stack();
    EXPECT_THROW(manager->push(UIMenuType::Tutorial), std::out_of_range);
    EXPECT_THROW(manager->present(UIMenuType::Tutorial), std::out_of_range);
    EXPECT_EQ(stack(), before);
}

// Popups: a closing callback, the back button order, the scale animation.
class PopupTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
        rt::GameObject& host = rt::GameObject::create("Popups");
        // Kept inactive while it is filled, so the manager starts up only once both popups are in
        // its list.
        host.setActive(false);
        manager = &host.addComponent<PopupManager>();
        for (const char* id : {"first", "second"}) {
            rt::GameObject& g = rt::GameObject::create(id);
            g.transform().setParent(&host.transform(), false);
            Popup& p = g.addComponent<Popup>();
            // The popup animates its own object, which is why the tests read the scale from the
            // popup's transform.
            p.animContainer = &g;
            popups.push_back(&p);
            PopupInfo info;
            info.popupId = id;
            info.popup = &p;
            manager->infos().push_back(info);
        }
        host.setActive(true);
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    PopupManager* manager = nullptr;
    std::vector<Popup*> popups;
};

TEST_F(PopupTest, ShowScalesUpAndHideReportsAtOnce) {
    EXPECT_FALSE(popups[0]->gameObject().activeSelf());  // initialized hidden
    std::vector<std::pair<bool, int>> closed;
    manager->Show("first", 7, [&](bool cancelled, std::any out) {
        // An empty result is noted as -1, which keeps it apart from the 42 passed to Hide.
        closed.push_back({cancelled, out.has_value() ? std::any_cast<int>(out) : -1});
    });
    EXPECT_TRUE(popups[0]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(popups[0]->transform().localScale().x, 0.2f);
    tick(30);
    EXPECT_FLOAT_EQ(popups[0]->transform().localScale().x, 1.0f);

    popups[0]->Hide(false, 42);
    EXPECT_EQ(closed, (std::vector<std::pair<bool, int>>{{false, 42}}));  // before the animation ends
    EXPECT_TRUE(popups[0]->gameObject().activeSelf());
    EXPECT_TRUE(manager->active().empty());
    tick(30);
    EXPECT_FALSE(popups[0]->gameObject().activeSelf());
    // Closing ends at a smaller scale than the 0.2 that opening starts from.
    EXPECT_NEAR(popups[0]->transform().localScale().x, 0.1f, 1e-4f);
}

// With nothing to scale there is no animation to wait for, so both changes show without a tick. No
// callback is given either, and Hide has to cope with that.
TEST_F(PopupTest, WithoutAnAnimatedContainerShowAndHideAreImmediate) {
    popups[1]->animContainer = nullptr;
    manager->Show("second");
    EXPECT_TRUE(popups[1]->gameObject().activeSelf());
    popups[1]->Hide(false, {});
    EXPECT_FALSE(popups[1]->gameObject().activeSelf());
}

TEST_F(PopupTest, BackClosesTheNewestUnlessItRefuses) {
    std::vector<std::string> closed;
    manager->Show("first", {}, [&](bool cancelled, std::any) { closed.push_back(cancelled ? "first cancelled" : "first"); });
    manager->Show("second", {}, [&](bool cancelled, std::any) { closed.push_back(cancelled ? "second cancelled" : "second"); });
    // Closing by the back button reports the popup as cancelled, unlike Hide(false, ...).
    manager->CloseActivePopup();
    EXPECT_EQ(closed, std::vector<std::string>{"second cancelled"});
    ASSERT_EQ(manager->active().size(), 1u);

    // Shown without a callback this time, so the closed list could grow only if "first" were
    // wrongly closed; the active count covers "second".
    manager->Show("second");
    popups[1]->canAndroidBackClose = false;
    manager->CloseActivePopup();
    manager->CloseActivePopup();
    EXPECT_EQ(manager->active().size(), 2u);  // the refusing popup blocks the one below
    EXPECT_EQ(closed.size(), 1u);

    // The escape key is the back button.
    popups[1]->canAndroidBackClose = true;
    rt::ScriptedInput::instance().keyPress(rt::KeyCode::Escape);
    // The key press takes effect only as frames run, and it closes just the newest popup, leaving
    // "first" open.
    tick(2);
    EXPECT_EQ(manager->active().size(), 1u);
}

TEST_F(PopupTest, UnknownIdIsReportedAndShowsNothing) {
    // Must exist before Show, so that it catches the error line.
    rt::LogCapture log;
    manager->Show("nope");
    EXPECT_TRUE(log.contains(rt::LogLevel::Error, "[PopupController] Popup with id nope does not exist"));
    EXPECT_TRUE(manager->active().empty());
    EXPECT_FALSE(popups[0]->gameObject().activeSelf());
}

} // namespace
