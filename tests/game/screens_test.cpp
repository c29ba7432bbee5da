// The game's screens, built from the shipped interface template on the null
// renderer: switching on the level events, the level label, taps on the real
// buttons through the scripted pointer, and the widgets' placement rules.
#include "temp_dir.h"
#include "null_runtime.h"
#include "framework/core/dispatcher.h"
#include "framework/core/listener_helpers.h"
#include "platform/render/shader.h"
#include "framework/data/data_so.h"
#include "game/race/game_data.h"
#include "game/shared/events.h"
#include "game/ui/cpi_hand.h"
#include "game/ui/ui_confetti.h"
#include "game/ui/screen_points.h"
#include "game/ui/ui_level_game_progress.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_progress_bar.h"
#include "game/ui/ui_settings.h"
#include "game/ui/ui_slider.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace TolvarLib;

namespace {

// Records what the screens send.
struct ScreenEventProbe : rt::Behaviour {
    // Event data in the order received, so a test can check both the values and their sequence.
    std::vector<int> shapePresses;
    int startPresses = 0;
    void onShape(rt::Object*, const Event<int>& e) { shapePresses.push_back(e.data()); }
    void onStart(rt::Object*, const Event<rt::Object*>&) { ++startPresses; }
    // Listens from the moment it is enabled, so the probe has to exist before the taps it should
    // count.
    void onEnable() override {
        addListener(*this, Events::UI_JELLY_STATE_PRESSED, EventHandler<int>(this, &ScreenEventProbe::onShape));
        addListener(*this, Events::UI_START_PRESSED, EventHandler<rt::Object*>(this, &ScreenEventProbe::onStart));
    }
};

// Gives the screen tests a runtime plus helpers that send level events and tap objects by name.
// Tests usually call buildScreens() first, since the events reach listeners inside the
// instantiated screens.
class ScreensTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
    }

    // The shipped screens, their first frame run.
    UIManager& buildScreens() {
        // Captures errors while the template loads and its first frame runs, so a broken reference
        // fails the test even if nothing else looks at it.
        rt::LogCapture log;
        rt::GameObject& ui = rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/game_ui"));
        // The first frame lets the components start before a test sends events to them.
        tick();
        for (const std::string& line : log.texts(rt::LogLevel::Error)) ADD_FAILURE() << line;
        UIManager* manager = ui.getComponent<UIManager>();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // The level number matters to few screens, so a default is given. There is no sender, which
    // the screens have to accept.
    static void send(const char* name, int level = 3) {
        Dispatcher::instance()->dispatch(nullptr, Event<int>(name, level));
    }
    static void tapObject(const std::string& name) {
        // The tap goes to where the object appears on the screen, so it passes through the real
        // hit test. An object in a hidden panel has no such point, and screenPointOf throws.
        rt::ScriptedInput::instance().tap(screenPointOf(name));
        // The scripted pointer needs frames of its own to go down and up again before the button
        // reacts.
        tick(3);
    }
    static rt::GameObject& child(const rt::GameObject& root, const std::string& name) {
        rt::Transform* t = root.transform().find(name);
        if (!t) throw std::runtime_error("no child " + name);
        return t->gameObject();
    }
};

TEST_F(ScreensTest, EachLevelEventShowsItsScreen) {
    UIManager& ui = buildScreens();
    struct Case {
        const char* event;
        // The win flag is compared only when the end screen shows, since the two panels have no
        // meaning on the others.
        bool menu, gameplay, complete, win;
    };
    // The order matters: each event starts from the screen that the one before it left open. The
    // end screen is opened for a win, closed, and opened again for a loss, so a panel left over
    // from the win would be noticed.
    const Case cases[] = {
        {Events::LEVEL_LOADED, true, false, false, false},
        {Events::LEVEL_STARTED, false, true, false, false},
        {Events::LEVEL_COMPLETED, false, false, true, true},
        {Events::LEVEL_LOADED, true, false, false, false},
        {Events::LEVEL_FAILED, false, false, true, false},
        {Events::LEVEL_STARTED, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        send(c.event);
        EXPECT_EQ(ui.uiMainMenu()->gameObject().activeSelf(), c.menu);
        // The alpha is checked next to the active flag, because an active but transparent screen
        // would pass the first check alone.
        EXPECT_EQ(ui.uiMainMenu()->canvasGroup()->alpha(), c.menu ? 1 : 0);
        EXPECT_EQ(ui.uiGameplay()->gameObject().activeSelf(), c.gameplay);
        EXPECT_EQ(ui.uiGameplay()->canvasGroup()->alpha(), c.gameplay ? 1 : 0);
        UILevelComplete& complete = *ui.uiLevelComplete();
        EXPECT_EQ(complete.gameObject().activeSelf(), c.complete);
        EXPECT_EQ(complete.canvasGroup()->alpha(), c.complete ? 1 : 0);
        if (c.complete) {
            EXPECT_EQ(complete.youWinPanel()->activeSelf(), c.win);
            EXPECT_EQ(complete.youLosePanel()->activeSelf(), !c.win);
        }
    }
    // A disabled switcher no longer listens.
    ui.setEnabled(false);
    // The last case left the gameplay screen open, so a menu that is still hidden proves the event
    // was not handled.
    send(Events::LEVEL_LOADED);
    EXPECT_FALSE(ui.uiMainMenu()->gameObject().activeSelf());
}

TEST_F(ScreensTest, EndPanelsTellTheLevelTheCoinsTheStarsAndTheMargin) {
    UIManager& ui = buildScreens();
    UILevelComplete& complete = *ui.uiLevelComplete();
    // A missing child gives "(none)", which matches no expected text, so the check fails with a
    // readable message and not with a null pointer.
    auto text = [](rt::GameObject* panel, const char* name) {
        rt::Transform* t = panel->transform().find(name);
        return t ? t->gameObject().getComponent<rt::Text>()->text() : std::string("(none)");
    };
    auto lit = [&](int i) {
        rt::Transform* t = complete.youWinPanel()->transform().find("Star" + std::to_string(i));
        return t->gameObject().getComponent<rt::Image>()->color().b < 0.5f;  // gold, not grey
    };
    // No crashes give three stars, two crashes give two and three give one. A reward of 1500 is
    // shortened to 1.5K. For a loss, a margin of 2.5 counts as close, while 41.4 is named in whole
    // metres as 41.
    const struct {
        bool won;
        UILevelComplete::Outcome outcome;
        int stars;
        std::string reward, line;
    } cases[] = {
        {true, {.level = 4, .reward = 75, .crashes = 0}, 3, "+75 COINS", ""},
        {true, {.level = 4, .reward = 50, .crashes = 2}, 2, "+50 COINS", ""},
        {true, {.level = 12, .reward = 1500, .crashes = 3}, 1, "+1.5K COINS", ""},
        {false, {.level = 5, .reward = 10, .crashes = 1, .rivalMargin = 2.5f}, 0, "+10 COINS", "SO CLOSE! TRY AGAIN"},
        {false, {.level = 5, .reward = 10, .crashes = 9, .rivalMargin = 41.4f}, 0, "+10 COINS", "THE RIVAL WAS 41 M AHEAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward + c.line);
        // The event opens the end screen with the right panel; present() then fills in the
        // numbers. Later cases use the same panels again, so old text must be overwritten.
        send(c.won ? Events::LEVEL_COMPLETED : Events::LEVEL_FAILED);
        complete.present(c.won, c.outcome);
        rt::GameObject* panel = c.won ? complete.youWinPanel() : complete.youLosePanel();
        EXPECT_EQ(text(panel, "LevelLine"), "LEVEL " + std::to_string(c.outcome.level));
        EXPECT_EQ(text(panel, "Reward"), c.reward);
        // Stars belong to the win panel and the subtitle about the rival to the lose panel, so
        // each is read from its own.
        if (c.won)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(lit(i), i < c.stars) << i;
        else
            EXPECT_EQ(text(panel, "Subtitle"), c.line);
    }
}

// Pass and block differ by a mark and by brightness, not by hue alone.
TEST_F(ScreensTest, TheIndicatorTellsPassFromBlockByMarkAndBrightness) {
    buildScreens();
    // The slider sits on the gameplay screen, which is hidden until the level starts.
    send(Events::LEVEL_STARTED);
    tick();
    UISlider& slider = *rt::findObjectOfType<UISlider>();
    // This local hides the fixture's tick() for the rest of the test, so frames have to be run
    // before it.
    rt::GameObject* tick = rt::GameObject::find("PassTick");
    rt::GameObject* cross = rt::GameObject::find("BlockCross");
    ASSERT_TRUE(tick && cross);
    // Relative luminance with the Rec. 709 weights. Pure green gives 0.72 and pure red 0.21, so a
    // limit of 0.5 separates bright from dark whatever the hue.
    auto luminance = [](rt::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const struct {
        bool hasGate, passable, tickShown, crossShown, bright;
    } cases[] = {{true, true, true, false, true}, {true, false, false, true, false}, {false, false, false, false, true}};
    // Without a gate ahead neither mark shows and the indicator stays bright, so an open road does
    // not look like a block.
    for (const auto& c : cases) {
        slider.showPassCue(c.hasGate, c.passable);
        EXPECT_EQ(tick->activeSelf(), c.tickShown) << c.hasGate << c.passable;
        EXPECT_EQ(cross->activeSelf(), c.crossShown) << c.hasGate << c.passable;
        EXPECT_EQ(luminance(slider.selectionIndicator()->color()) > 0.5f, c.bright) << c.hasGate << c.passable;
    }
}

TEST_F(ScreensTest, GameplayShowsTheSavedLevelNumber) {
    auto& dataObject = rt::GameObject::create("GameData");
    auto& data = dataObject.addComponent<GameDataManager>();
    data.saveData() = std::make_shared<DataSO>();
    // The saved level is 7 and the event below carries 6, so the label shows which of the two it
    // reads.
    data.saveData()->level = 7;
    UIManager& ui = buildScreens();
    send(Events::LEVEL_STARTED, 6);
    EXPECT_EQ(ui.uiGameplay()->levelText()->text(), "LVL 7");
}

TEST_F(ScreensTest, TappingTheRealButtonsSendsTheirEvents) {
    // Created before the first tap, so it is already listening when the start button is pressed.
    auto& probe = rt::GameObject::create("probe").addComponent<ScreenEventProbe>();
    UIManager& ui = buildScreens();
    send(Events::LEVEL_LOADED);
    tapObject("StartButton");
    EXPECT_EQ(probe.startPresses, 1);

    send(Events::LEVEL_STARTED);
    // Tapped out of order, so a handler that merely counted presses could not pass.
    for (int marker : {1, 0, 2}) tapObject("ShapeMarker" + std::to_string(marker));
    // Each marker's button asks for the whole shape it shows.
    EXPECT_EQ(probe.shapePresses, (std::vector<int>{2, 0, 4}));
    // Markers are laid out left to right, on the lower part of the screen.
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(screenPointOf("ShapeMarker" + std::to_string(i)).x, screenPointOf("ShapeMarker" + std::to_string(i + 1)).x);
    // Screen points count y from the bottom, unlike the window pixels of pointer events, so a
    // small value is low on the screen.
    EXPECT_LT(screenPointOf("ShapeMarker1").y, 480);

    int reloads = 0;
    // Replaces the real scene load with a counter, so both buttons can be tried on the same
    // screens.
    UILevelComplete::setSceneReloader([&] { ++reloads; });
    send(Events::LEVEL_COMPLETED);
    tapObject("NextButton");
    EXPECT_EQ(reloads, 1);
    send(Events::LEVEL_FAILED);
    EXPECT_THROW(screenPointOf("NextButton"), std::invalid_argument);  // its panel is hidden
    tapObject("ReplayButton");
    EXPECT_EQ(reloads, 2);
    // With the reload replaced nothing closes the end screen, so it is still open.
    EXPECT_TRUE(ui.uiLevelComplete()->gameObject().activeSelf());
}

// A win bursts confetti from the lower corners: it flies up, drifts down and is
// gone within its life; a loss shows none.
TEST_F(ScreensTest, AWinBurstsConfettiThatRisesAndIsGone) {
    UIManager& ui = buildScreens();
    send(Events::LEVEL_COMPLETED);
    auto* confetti = ui.uiLevelComplete()->gameObject().getComponentInChildren<UIConfettiBurst>();
    ASSERT_NE(confetti, nullptr);
    // The pieces exist as soon as the event is sent, before another frame has run.
    ASSERT_EQ(int(confetti->pieces().size()), confetti->_cannonPieces);
    const float height = confetti->rectTransform().rect().height;
    // Checked at launch, so the pieces must still be in the lowest tenth of the area.
    for (const auto& p : confetti->pieces()) EXPECT_LT(p.position.y, 0.1f * height);
    // 40 frames are two thirds of a second. By then more than half of the pieces must be above the
    // middle.
    tick(40);
    int high = 0;
    // The comparison adds 1 for a piece above the middle and 0 for one below it.
    for (const auto& p : confetti->pieces()) high += p.position.y > 0.5f * height;
    EXPECT_GT(high, confetti->_cannonPieces / 2);
    // One second more than a piece's life, which leaves room for rounding to whole frames.
    tick(int(60 * (confetti->_life + 1)));
    EXPECT_TRUE(confetti->pieces().empty());
    send(Events::LEVEL_FAILED);
    EXPECT_FALSE(confetti->gameObject().activeInHierarchy());
}

TEST_F(ScreensTest, TheStartLabelPulsesForEver) {
    UIManager& ui = buildScreens();
    rt::Transform& label = ui.uiMainMenu()->tapToStart()->transform();
    // Built before frame 1: the pulse's first frame was the one buildScreens ran.
    tick(59);
    // With the frame run by buildScreens this is frame 60: after one second the label is at its
    // largest.
    EXPECT_NEAR(label.localScale().x, 1.1f, 1e-3f);
    // Half a second into the way back, so the scale must lie strictly between the two ends.
    tick(30);
    float down = label.localScale().x;
    EXPECT_LT(down, 1.1f);
    EXPECT_GT(down, 1.0f);
    // Frame 120 ends the first full pulse, so one pulse takes two seconds.
    tick(30);
    EXPECT_NEAR(label.localScale().x, 1.0f, 1e-3f);
    // Four seconds are two whole pulses. The label must be back at its smallest, which shows that
    // the loop goes on without drifting.
    tick(60 * 4);
    EXPECT_NEAR(label.localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(label.localScale().y, label.localScale().x, 1e-6f);
    // Hiding the screen does not stop it.
    send(Events::LEVEL_STARTED);
    // One more second is half a pulse, so the label is at its largest again although its screen is
    // hidden.
    tick(60);
    EXPECT_NEAR(label.localScale().x, 1.1f, 1e-3f);
}

// A slider of markers at x = 100, 200, ... built in code.
class SliderTest : public ScreensTest {
protected:
    // Works for one marker or more. Marker i stands at x = 100 * (i + 1), so shape index s should
    // put the indicator at 100 * (s + 1).
    UISlider& makeSlider(int markers) {
        auto& root = rt::GameObject::create("Slider");
        std::vector<rt::Ref<UISliderPoint>> points;
        for (int i = 0; i < markers; ++i) {
            auto& p = rt::GameObject::create("Point" + std::to_string(i));
            p.transform().setParent(&root.transform(), false);
            p.transform().setPosition({100.0f * (i + 1), 50, 0});
            points.emplace_back(&p.addComponent<UISliderPoint>());
        }
        auto& indicator = rt::GameObject::create("Indicator");
        indicator.transform().setParent(&root.transform(), false);
        auto& slider = root.addComponent<UISlider>();
        // The markers are passed in index order, left to right, which the slider relies on when it
        // looks for the neighbours of an index.
        slider.setup(std::move(points), &indicator.addComponent<rt::Image>());
        return slider;
    }
    // Sends what the player sends when its shape changes, so the slider is tested through its
    // listener and not by a direct call.
    static void changeState(float s) { Dispatcher::instance()->dispatch(nullptr, Event<float>(Events::UI_JELLY_STATE_CHANGED, s)); }
};

TEST_F(SliderTest, IndicatorFollowsTheShapeIndexBetweenMarkers) {
    UISlider& slider = makeSlider(5);
    const struct {
        // 2.5 lies halfway between the markers at 300 and 400, so 350; 3.25 is a quarter of the
        // way from 400 to 500, so 425. Indexes below 0 or above 4 stay on the end markers.
        float index, x;
    } cases[] = {{0, 100}, {2.5f, 350}, {4, 500}, {3.25f, 425}, {-1, 100}, {7, 500}, {1.999f, 299.9f}};
    for (const auto& c : cases) {
        changeState(c.index);
        EXPECT_NEAR(slider.selectionIndicator()->transform().position().x, c.x, 1e-2f) << c.index;
        EXPECT_NEAR(slider.selectionIndicator()->transform().position().y, 50, 1e-4f);
    }
    // Once disabled, the slider ignores the change to 0 and keeps the place of the last case,
    // 299.9. A new last row in the table has to be matched below.
    slider.setEnabled(false);
    changeState(0);
    EXPECT_NEAR(slider.selectionIndicator()->transform().position().x, 299.9f, 1e-2f);
}

TEST_F(SliderTest, OneMarkerHoldsTheIndicatorForEveryIndex) {
    // With a single marker there is no neighbour to move towards, so indexes past 0 must not reach
    // beyond the list.
    UISlider& slider = makeSlider(1);
    for (float s : {0.0f, 0.5f, 2.5f, 4.0f}) {
        changeState(s);
        EXPECT_NEAR(slider.selectionIndicator()->transform().position().x, 100, 1e-4f) << s;
    }
}

TEST_F(ScreensTest, ShippedSliderPutsTheIndicatorOnEachPoint) {
    buildScreens();
    send(Events::LEVEL_STARTED);
    // Gives the newly shown screen a frame for its layout before positions are read.
    tick();
    rt::GameObject* indicator = rt::GameObject::find("SelectionIndicator");
    ASSERT_NE(indicator, nullptr);
    for (int i = 0; i < 5; ++i) {
        Dispatcher::instance()->dispatch(nullptr, Event<float>(Events::UI_JELLY_STATE_CHANGED, float(i)));
        rt::Vector2 button = screenPointOf("SliderPoint" + std::to_string(i));
        rt::Vector2 at = screenPointOf(*indicator);
        // Both points are taken in screen pixels, so half a pixel of rounding in the layout is
        // allowed.
        EXPECT_NEAR(at.x, button.x, 0.5f) << i;
        EXPECT_NEAR(at.y, button.y, 0.5f) << i;
    }
}

TEST_F(ScreensTest, ProgressBarPlacesMarkersAndMaskAlongItsRange) {
    auto& root = rt::GameObject::create("Bar");
    root.addComponent<rt::RectTransform>();
    auto image = [&](const char* name) -> rt::Image& {
        auto& g = rt::GameObject::create(name);
        g.transform().setParent(&root.transform(), false);
        g.addComponent<rt::RectTransform>();
        return g.addComponent<rt::Image>();
    };
    rt::Image& player = image("Player");
    rt::Image& mask = image("Mask");
    // The mask type selects how progress is shown: a Filled mask changes its fill amount, a Sliced
    // one moves its right anchor.
    mask.setType(rt::ImageType::Filled);
    // Remembered so that the test can show later that a Filled mask was not moved.
    const rt::Vector2 maskAnchor = mask.rectTransform().anchorMax();
    rt::Image& enemy = image("Enemy");
    auto& bar = root.addComponent<UIProgressBar>();
    // The last argument is the part of the bar in use: distance 0 maps to 0.1 and the full
    // distance to 0.9.
    bar.setup(&player, &mask, &enemy, {0.1f, 0.9f});
    const struct {
        // The position is 0.1 + 0.8 * distance / 100, with the ratio held between 0 and 1. So 50
        // gives 0.5, 25 gives 0.3, and both -3 and 120 land on an end of the range.
        float playerDistance, enemyDistance, p, e;
    } cases[] = {{50, 120, 0.5f, 0.9f}, {0, 25, 0.1f, 0.3f}, {-3, 100, 0.1f, 0.9f}, {100, 75, 0.9f, 0.7f}};
    for (const auto& c : cases) {
        bar.place(c.playerDistance, c.enemyDistance, 100);
        EXPECT_NEAR(player.rectTransform().anchorMin().x, c.p, 1e-5f);
        EXPECT_NEAR(player.rectTransform().anchorMax().x, c.p, 1e-5f);
        // The markers move along x; their anchors still span the full height.
        EXPECT_EQ(player.rectTransform().anchorMin().y, 0);
        EXPECT_EQ(player.rectTransform().anchorMax().y, 1);
        EXPECT_NEAR(mask.fillAmount(), c.p, 1e-5f);
        EXPECT_NEAR(enemy.rectTransform().anchorMin().x, c.e, 1e-5f);
        EXPECT_NEAR(enemy.rectTransform().anchorMax().x, c.e, 1e-5f);
    }
    // No level generator: the frame leaves the bar as it is.
    tick(2);
    // 0.9 is the player's place from the last case, which two frames without a generator must
    // leave alone.
    EXPECT_NEAR(mask.fillAmount(), 0.9f, 1e-5f);
    // A sliced mask keeps its rounded ends whole: its right edge follows the player, its left stays.
    EXPECT_EQ(mask.rectTransform().anchorMax(), maskAnchor);  // a Filled mask is cropped, not moved
    mask.setType(rt::ImageType::Sliced);
    // Stretched over the whole bar first, so the right edge has to come in from 1 to 0.5 and a
    // changed left edge would show.
    mask.rectTransform().setAnchors({0, 0}, {1, 1});
    bar.place(50, 0, 100);
    EXPECT_EQ(mask.rectTransform().anchorMin(), rt::Vector2(0, 0));
    EXPECT_NEAR(mask.rectTransform().anchorMax().x, 0.5f, 1e-5f);
    EXPECT_EQ(mask.rectTransform().anchorMax().y, 1);
}

TEST_F(ScreensTest, LevelProgressFillsAtItsSpeedAndDropsAtOnce) {
    auto& parent = rt::GameObject::create("Frame");
    auto& frame = parent.addComponent<rt::RectTransform>();
    // The frame is 400 units wide and the bar is stretched to fill it, so a ratio r should leave a
    // width of 400 * r and a right offset of -400 * (1 - r).
    frame.setSizeDelta({400, 40});
    auto& barObject = rt::GameObject::create("Bar");
    barObject.transform().setParent(&parent.transform(), false);
    auto& rect = barObject.addComponent<rt::RectTransform>();
    rect.setAnchors({0, 0}, {1, 1});
    rect.setSizeDelta({0, 0});
    auto& image = barObject.addComponent<rt::Image>();
    auto& progress = parent.addComponent<UILevelGameProgress>();
    // The last argument is the fill speed: a tenth of the bar each second.
    progress.setup(&image, &rect, 0.1f);
    progress.initialize();
    // At zero the image is switched off, so no sliver of the bar shows.
    EXPECT_FALSE(image.enabled());
    tick();
    EXPECT_NEAR(rect.offsetMax().x, -400, 1e-3f);

    progress.update(0.5f);
    EXPECT_TRUE(image.enabled());
    tick(150);  // 2.5 s: a quarter
    EXPECT_NEAR(progress.animatedRatioValue(), 0.25f, 1e-4f);
    // A quarter of 400.
    EXPECT_NEAR(rect.rect().width, 100, 0.05f);
    tick(150);
    EXPECT_NEAR(progress.animatedRatioValue(), 0.5f, 1e-5f);
    // A further second past the target must not carry the bar beyond it.
    tick(60);
    EXPECT_NEAR(progress.animatedRatioValue(), 0.5f, 1e-6f);
    EXPECT_NEAR(rect.offsetMax().x, -200, 1e-3f);
    EXPECT_NEAR(rect.offsetMin().x, 0, 1e-3f);

    progress.update(0.2f);
    // One frame is enough on the way down. At the fill speed, going from 0.5 to 0.2 would take
    // three seconds.
    tick();
    EXPECT_NEAR(progress.animatedRatioValue(), 0.2f, 1e-6f);
    EXPECT_NEAR(rect.rect().width, 80, 1e-3f);
    progress.update(0);
    EXPECT_FALSE(image.enabled());
}

TEST_F(ScreensTest, HandWaitsThenFollowsThePointerAndScalesWhilePressed) {
    auto& canvas = rt::GameObject::create("Canvas");
    canvas.addComponent<rt::Canvas>();
    auto& handObject = rt::GameObject::create("Hand");
    handObject.transform().setParent(&canvas.transform(), false);
    auto& rect = handObject.addComponent<rt::RectTransform>();
    // Anchored to the canvas corner, so its position does not depend on the canvas size.
    rect.setAnchors({0, 0}, {0, 0});
    auto& hand = handObject.addComponent<CPIHand>();
    hand.scaleOnPress = 0.5f;
    // Divided by 60 frames a second, this gives the 10 pixels used in the sums below.
    hand.maxSpeed = 600;  // 10 pixels a frame
    tick();
    handObject.transform().setPosition({100, 100, 0});
    tick(3);  // no touch yet: it waits where it was put, not at the pointer's (0, 0)
    EXPECT_NEAR(handObject.transform().position().x, 100, 1e-3f);
    EXPECT_NEAR(handObject.transform().position().y, 100, 1e-3f);

    rt::ScriptedInput::instance().pointerDown({400, 100});
    tick();
    EXPECT_NEAR(handObject.transform().position().x, 110, 1e-3f);
    EXPECT_NEAR(handObject.transform().position().y, 100, 1e-3f);
    tick(5);  // the press tween is 0.15 s: this is part way
    // Six frames, 0.1 s, have passed since the press, so the scale is between 1 and scaleOnPress.
    float pressed = handObject.transform().localScale().x;
    EXPECT_LT(pressed, 1.0f);
    EXPECT_GT(pressed, 0.5f);
    rt::ScriptedInput::instance().pointerUp();
    tick();
    // The grow tween starts from the scale reached (its first step moves up from there).
    float released = handObject.transform().localScale().x;
    // A tween that began again from the full or the pressed scale would show a jump here.
    EXPECT_GE(released, pressed - 1e-4f);
    EXPECT_LT(released, 1.0f);
    tick(20);
    EXPECT_NEAR(handObject.transform().localScale().x, 1.0f, 1e-4f);
    // The hand moved 10 pixels in the first frame and then ran 5 + 1 + 20 = 26 more, which makes
    // 370. It goes on following after the pointer is lifted.
    EXPECT_NEAR(handObject.transform().position().x, 110 + 10 * 26, 1e-2f);
    // Ten more frames could carry it to 470, but it stops at the pointer's 400.
    tick(10);
    EXPECT_NEAR(handObject.transform().position().x, 400, 1e-3f);
}

// The screens placed in a scene document the way the race scene holds them.
class ScreensSceneTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        namespace fs = std::filesystem;
        dir = jrtest::makeTempDir("screens");
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates" / "ui");
        // The shipped screens are copied next to the small scene written below, because one asset
        // root has to serve both.
        fs::copy_file(fs::path(JR_SOURCE_DIR) / "assets/templates/ui/game_ui.json", dir / "templates/ui/game_ui.json");
        // The list of scenes the loader knows; GameScene must be in it to be loaded by name.
        std::ofstream(dir / "scenes" / "build.json") << R"(["MainMenuScene", "GameScene"])";
        std::ofstream(dir / "scenes" / "GameScene.json") << R"({"objects": [{"template": "templates/ui/game_ui"}]})";
        // Set after the base SetUp, so this folder is the asset root from here on.
        rt::Assets::setRoot(dir.string());
        rt::Shader::setSearchPath(JR_SOURCE_DIR "/assets/shaders");  // the copied screens draw with the game's shaders
    }
    void TearDown() override {
        // The base ends its work first; the asset root is released and the folder deleted after
        // that, so nothing still in use is removed.
        ScreensTest::TearDown();
        rt::Assets::setRoot({});
        rt::Shader::setSearchPath("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(ScreensSceneTest, NextReloadsTheActiveSceneAtOnce) {
    rt::SceneLoader::get().loadScene("GameScene");
    tick();
    UIManager* before = rt::findObjectsOfType<UIManager>().front();
    // The reload destroys this manager, so its id is kept by value. An id also tells the two apart
    // when the new object happens to get the old one's address.
    const uint64_t firstId = before->instanceId();
    send(Events::LEVEL_COMPLETED);
    tapObject("NextButton");
    // Exactly one manager: the old scene must be gone, not left beside the new one. ASSERT stops
    // here if the list is empty, since front() would then be invalid.
    ASSERT_EQ(rt::findObjectsOfType<UIManager>().size(), 1u);
    UIManager* after = rt::findObjectsOfType<UIManager>().front();
    EXPECT_NE(after->instanceId(), firstId);
    EXPECT_EQ(rt::SceneLoader::get().activeScene().name(), "GameScene");
    // A fresh scene starts on the main menu until its level is loaded.
    EXPECT_TRUE(after->uiMainMenu()->gameObject().activeSelf());
    // The end screen was open before the reload, so this also shows that no screen state was
    // carried over.
    EXPECT_FALSE(after->uiLevelComplete()->gameObject().activeSelf());
}

} // namespace

namespace {

TEST_F(ScreensTest, SettingsPopupOpensAndClosesWithoutStartingTheRace) {
    auto& probe = rt::GameObject::create("probe").addComponent<ScreenEventProbe>();
    buildScreens();
    // The popup is a template of its own and is added after the screens, as a second object in the
    // scene.
    rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/settings_popup"));
    send(Events::LEVEL_LOADED);
    tick();
    // The argument asks for inactive objects too; the popup starts hidden and would not be found
    // without it.
    auto* popup = rt::findObjectsOfType<UISettingsPopup>(true).front();
    EXPECT_FALSE(popup->gameObject().activeSelf());
    tapObject("SettingsButton");
    EXPECT_TRUE(popup->gameObject().activeSelf());
    // Half a second for the popup to finish opening before its close button is tapped.
    tick(30);
    // A tap on the popup, even where the start control lies beneath it, stays with the popup.
    tapObject("CloseButton");
    tick(30);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // Neither the tap that opened the popup nor the one that closed it may reach the start
    // control.
    EXPECT_EQ(probe.startPresses, 0);
    // With the popup closed the same control must work again, so the popup may not go on blocking
    // taps once it is hidden.
    tapObject("StartButton");
    EXPECT_EQ(probe.startPresses, 1);
}

} // namespace
