// Button taps through the scripted pointer, and click bindings written as document data.
#include "platform/assets/document.h"
#include "platform/input/scripted_input.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace rt;

namespace {

// Stands in for the game's drag input: counts presses it is allowed to see.
struct DragProbe : Component {
    int downs = 0;
    // The interface must have claimed the press before components update in the same frame, or a
    // tap on a button would be counted here too.
    void update() override {
        if (Input::getMouseButtonDown(0) && !Input::pointerConsumed()) ++downs;
    }
};

// A screen component offering click handlers by name.
struct MenuProbe : Component {
    int plays = 0;
    std::vector<int> shapes;
    void onPlayPressed() { ++plays; }
    void onShapePressed(int id) { shapes.push_back(id); }
};

} // namespace

// Registration lets a document create the component by its type name, and the two method lines let
// a click binding find a handler by name. A name that is not found, like onQuitPressed below, is
// reported when the button starts.
RT_REGISTER_COMPONENT(MenuProbe)
RT_UI_METHOD(MenuProbe, onPlayPressed)
RT_UI_METHOD(MenuProbe, onShapePressed)

namespace {

// Gives each test one canvas with a centred Play button, and a game object whose DragProbe sees
// the presses that the interface leaves over.
class UiInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Graphics::setScreenSize(540, 960);
        Runtime::create({.fixedStep = true});
        // WhatStopsAClick calls SetUp again on the same fixture object, so the count has to be
        // cleared here.
        clicks = 0;
        canvasObject = &GameObject::create("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        // 400 x 200 reference pixels in the middle: 200 x 100 on a 540 x 960 screen, around (270, 480).
        button = &addButton(*canvasObject, "Play", {400, 200});
        button->onClick().addListener([this] { ++clicks; });
        probe = &GameObject::create("game").addComponent<DragProbe>();
    }
    void TearDown() override { Runtime::shutdown(); }

    // Sizes are in reference pixels, two to a screen pixel here, so {1080, 1920} covers the whole
    // screen. A sibling added later lies above earlier ones, which the blocking cases rely on.
    static GameObject& addImage(GameObject& parent, const std::string& name, Vector2 size) {
        GameObject& g = GameObject::create(name);
        g.transform().setParent(&parent.transform(), false);
        g.addComponent<RectTransform>().setSizeDelta(size);
        g.addComponent<Image>();
        return g;
    }
    static Button& addButton(GameObject& parent, const std::string& name, Vector2 size) {
        return addImage(parent, name, size).addComponent<Button>();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::current().tick();
    }
    // The scripted tap plays out over the ticks that follow, so frames must run before the counts
    // are read.
    void tap(Vector2 at) {
        ScriptedInput::instance().tap(at);
        frames(4);
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    DragProbe* probe = nullptr;
    int clicks = 0;
};

TEST_F(UiInputTest, TapOnAButtonClicksOnceAndTheGameDoesNotSeeIt) {
    tap({270, 480});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->downs, 0);
    tap({270, 100});  // off the button: the game's drag input gets it
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->downs, 1);
}

TEST_F(UiInputTest, ConsumedPressStaysConsumedUntilReleased) {
    ScriptedInput::instance().pointerDown({270, 480});
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::pointerConsumed());
    // The button spans x 170 to 370 and y 430 to 530, so this point is well outside it. The press
    // must stay with the interface all the same, or the game would pick up a drag that began on a
    // button.
    ScriptedInput::instance().pointerMove({100, 100});  // a drag that started on the button
    frames(1);
    EXPECT_TRUE(Input::pointerConsumed());
    ScriptedInput::instance().pointerUp();
    frames(2);
    EXPECT_FALSE(Input::pointerConsumed());
    EXPECT_EQ(clicks, 0);  // released away from the button
}

// The two counts tell three outcomes apart: 1, 0 is a click; 0, 0 is a press swallowed without a
// click; 0, 1 is a press handed on to the game.
struct BlockCase {
    const char* name;
    std::function<void(UiInputTest&, Button&, GameObject& canvas)> setup;
    int clicks;
    int gameDowns;
};

TEST_F(UiInputTest, WhatStopsAClick) {
    // A button that is disabled or not interactable still swallows the press. Of these cases, only
    // the group that stops blocking raycasts lets the game see it.
    const BlockCase cases[] = {
        {"button not interactable", [](UiInputTest&, Button& b, GameObject&) { b.setInteractable(false); }, 0, 0},
        {"group not interactable",
         [](UiInputTest&, Button&, GameObject& c) { c.addComponent<CanvasGroup>().setInteractable(false); }, 0, 0},
        {"group lets raycasts through",
         [](UiInputTest&, Button&, GameObject& c) { c.addComponent<CanvasGroup>().setBlocksRaycasts(false); }, 0, 1},
        {"button disabled", [](UiInputTest&, Button& b, GameObject&) { b.setEnabled(false); }, 0, 0},
        {"panel drawn above", [](UiInputTest&, Button&, GameObject& c) { addImage(c, "panel", {1080, 1920}); }, 0, 0},
        {"canvas sorted above",
         [](UiInputTest&, Button&, GameObject&) {
             GameObject& top = GameObject::create("Popup");
             top.addComponent<Canvas>().setSortingOrder(5);
             addImage(top, "cover", {1080, 1920});
         },
         0, 0},
        {"canvas sorted below does not block",
         [](UiInputTest&, Button&, GameObject&) {
             GameObject& back = GameObject::create("Backdrop");
             back.addComponent<Canvas>().setSortingOrder(-1);
             addImage(back, "cover", {1080, 1920});
         },
         1, 0},
        {"nested canvas sorted below its parent",
         [](UiInputTest&, Button&, GameObject& c) {
             GameObject& nested = GameObject::create("Nested");
             nested.transform().setParent(&c.transform(), false);
             nested.addComponent<RectTransform>();
             auto& canvas = nested.addComponent<Canvas>();
             // The override makes the order of -1 count. The next case leaves it out, so there the
             // same -1 is ignored and the cover, last in the hierarchy, takes the tap.
             canvas.setOverrideSorting(true);
             canvas.setSortingOrder(-1);
             addImage(nested, "cover", {1080, 1920});  // later in the hierarchy, yet below the button
         },
         1, 0},
        {"nested canvas without its own sorting covers",
         [](UiInputTest&, Button&, GameObject& c) {
             GameObject& nested = GameObject::create("Nested");
             nested.transform().setParent(&c.transform(), false);
             nested.addComponent<RectTransform>();
             nested.addComponent<Canvas>().setSortingOrder(-1);
             addImage(nested, "cover", {1080, 1920});
         },
         0, 0},
        {"label above lets the tap through",
         [](UiInputTest&, Button&, GameObject& c) {
             // As large as the covers above, but a Text does not catch the pointer, so the button
             // beneath it is clicked.
             GameObject& g = GameObject::create("label");
             g.transform().setParent(&c.transform(), false);
             g.addComponent<RectTransform>().setSizeDelta({1080, 1920});
             g.addComponent<Text>().setText("PLAY");
         },
         1, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::create({.fixedStep = true});
        // Groups, covers and disabled buttons of one case must not reach the next, so the scene is
        // built anew before each setup.
        SetUp();
        c.setup(*this, *button, *canvasObject);
        tap({270, 480});
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(probe->downs, c.gameDowns);
    }
}

// A menu canvas whose Play button calls `calls` (JSON), as a scene document writes it.
std::string menuDocument(const std::string& calls) {
    // The calls are pasted in as the value of _onClick, so they must form a whole JSON array. A
    // target of "#menu" refers to the local id given here. The button has the same size as the
    // fixture's and lies at the same place, and sorting order 1 puts it on top, so a tap at (270,
    // 480) reaches this one.
    return R"({"objects": [{"name": "Menu", "components": [{"type": "Canvas", "fields": {"_sortingOrder": 1}}],
        "children": [
          {"name": "MainMenu", "id": "menu", "components": [{"type": "MenuProbe"}]},
          {"name": "Play", "components": [
             {"type": "RectTransform", "fields": {"_sizeDelta": [400, 200]}},
             {"type": "Image"},
             {"type": "Button", "fields": {"_onClick": )" + calls + R"(}}]}]}]})";
}

TEST_F(UiInputTest, DocumentCallsReachComponentMethodsAndActionsAndFollowCopies) {
    int quits = 0;
    UiActions::bind("Quit", [&] { ++quits; });
    auto doc = Template::fromText(menuDocument(R"([
        {"target": "#menu", "method": "onPlayPressed"},
        {"target": "#menu", "method": "onShapePressed", "argument": 3},
        {"action": "Quit"}])"), "menu");
    GameObject& menu = instantiate(*doc);
    // Hides the fixture's member of the same name, which is a DragProbe.
    auto* probe = menu.transform().find("MainMenu")->gameObject().getComponent<MenuProbe>();
    tap({270, 480});
    EXPECT_EQ(probe->plays, 1);
    EXPECT_EQ(probe->shapes, std::vector<int>{3});
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(clicks, 0);  // the document's canvas is sorted above the fixture's

    // A copy's button calls the copy's menu.
    GameObject& copy = instantiate(menu);
    // Above the original's 1, so the next tap lands on the copy and not on the menu it overlaps.
    copy.getComponent<Canvas>()->setSortingOrder(2);
    tap({270, 480});
    auto* copied = copy.transform().find("MainMenu")->gameObject().getComponent<MenuProbe>();
    // The copy's menu counts one and the original stays at one, so the target was rebound within
    // the copy. The action is bound by name and not to an object, so quits goes on to 2.
    EXPECT_EQ(copied->plays, 1);
    EXPECT_EQ(probe->plays, 1);
    EXPECT_EQ(quits, 2);
}

struct BadCall {
    const char* json;
    const char* message;  // part of the error
};

TEST_F(UiInputTest, BrokenCallsAreErrorsNamingTheProblem) {
    // Mistakes that show in the document itself throw while it is being read or instantiated.
    const BadCall readErrors[] = {
        {R"({"target": "#nowhere", "method": "onPlayPressed"})", "no object or component with local id 'nowhere'"},
        {R"({"target": "#menu"})", "'method' must be a non-empty string"},
        {R"({"target": "#menu", "method": "onPlayPressed", "when": 1})", "unknown key 'when'"},
        {R"({"target": null, "method": "onPlayPressed"})", "a method call needs a target"},
        {R"("onPlayPressed")", "expected a call object"},
    };
    for (const BadCall& c : readErrors) {
        SCOPED_TRACE(c.json);
        try {
            // The brackets make the call a list of one, hence the [0] in the expected path.
            instantiate(*Template::fromText(menuDocument(std::string("[") + c.json + "]"), "menu"));
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find("Button._onClick[0]"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // These calls are well formed, so instantiating succeeds. The method name and the argument's
    // type are checked when the button starts, in its first frame.
    const BadCall startErrors[] = {
        {R"({"target": "#menu", "method": "onQuitPressed"})", "no component with an interface method 'onQuitPressed'"},
        {R"({"target": "#menu", "method": "onShapePressed", "argument": "two"})",
         "'MenuProbe::onShapePressed' takes an integer, given \"two\""},
    };
    for (const BadCall& c : startErrors) {
        SCOPED_TRACE(c.json);
        instantiate(*Template::fromText(menuDocument(std::string("[") + c.json + "]"), "menu"));
        LogCapture log;
        frames(1);  // the runtime logs what a failing start throws
        auto errors = log.texts(LogLevel::Error);
        // Menus of earlier cases still live in this runtime; exactly one error means that they do
        // not report again. It has to be an assert because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("button 'Play' _onClick[0]"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

} // namespace
