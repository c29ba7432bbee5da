// The menu names the level the player is about to play.
#include "game/ui/menu_level_label.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include <gtest/gtest.h>

namespace {

// A saved 0 is shown as level 1, and the largest int must appear with all ten digits, neither
// wrapped nor cut.
TEST(MenuLevelLabel, ShowsTheSavedLevelAndFollowsItsChanges) {
    rt::Runtime::create({.fixedStep = true});
    {
        // The inner block lets go of the data before the runtime shuts down.
        auto data = std::make_shared<DataSO>();
        auto& go = rt::GameObject::create("LevelLabel");
        go.addComponent<rt::RectTransform>();
        auto& text = go.addComponent<rt::Text>();
        auto& label = go.addComponent<MenuLevelLabel>();
        label._dataSO = data;
        label._label = &text;
        struct Case { int saved; const char* shown; };
        for (Case c : {Case{0, "LEVEL 1"}, Case{10, "LEVEL 10"}, Case{2147483647, "LEVEL 2147483647"}}) {
            data->level = c.saved;
            // The label gets no signal when the number changes; the new text appears with the next
            // tick.
            rt::Runtime::current().tick();
            EXPECT_EQ(text.text(), c.shown);
        }
    }
    rt::Runtime::shutdown();
}

} // namespace
