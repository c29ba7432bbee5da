// The skins shop: the designer table's rules, paying for a skin, and the skins
// screen tapped through the scripted pointer (wear, buy, refuse), in every language.
#include "null_runtime.h"
#include "temp_dir.h"

#include "framework/localization/localization.h"
#include "game/shop/jelly_skins.h"
#include "game/ui/screen_points.h"
#include "game/ui/ui_skins.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/device/analytics_client.h"
#include "platform/device/device.h"
#include "platform/input/scripted_input.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui_system.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Gives each test its own data folder, so the events read back by designEvents come from that
// test's run.
class SkinShopTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
        dir = jrtest::makeTempDir("skinshop");
        // The data path has to be set before analytics is initialized, because designEvents
        // expects analytics.jsonl inside this folder. The client is a singleton that outlives a
        // test, hence the reset first.
        rt::Storage::setDataPath(dir);
        rt::AnalyticsClient::instance().reset();
        rt::AnalyticsClient::instance().initialize();
    }
    void TearDown() override {
        // The order mirrors SetUp: the client and the runtime let go first, then storage stops
        // pointing at the folder, and only then is the folder deleted.
        rt::AnalyticsClient::instance().reset();
        NullRuntimeTest::TearDown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dir);
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // Appends three skins, ids 0, 1 and 2 at 0, 100 and 200 coins, all on the one material. It
    // doesn't clear _skins, so pass a fresh table or the ids would repeat.
    static void fill(JellySkins& t) {
        t._materials = {JellySkinMaterial{}};
        t._materials[0]._name = "JELLY";
        for (int id : {0, 1, 2}) {
            JellySkin s;
            s._id = id;
            s._name = "SKIN" + std::to_string(id);
            s._material = "JELLY";
            s._price = id * 100;
            t._skins.push_back(s);
        }
    }
    // Returns the names of the "design" events in the order they were written, skipping lines of
    // other types. If the file can't be opened the loop ends at once and the result is empty.
    std::vector<std::string> designEvents() const {
        std::vector<std::string> out;
        std::ifstream in(dir + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (auto j = rt::Json::parse(line); j["type"] == "design") out.push_back(j["event"]);
        return out;
    }
    std::string dir;
};

TEST_F(SkinShopTest, ATableAgainstTheRulesIsNamedByItsField) {
    struct Case {
        std::function<void(JellySkins&)> spoil;
        std::string field;
    };
    // Each case breaks one rule: the first skin is free, ids are unique, a skin's material is
    // listed in _materials, prices aren't negative, and the table isn't empty. A repeated id is
    // reported at the later entry, so giving skin 2 the id 1 names _skins[2].
    const std::vector<Case> cases = {
        {[](JellySkins& t) { t._skins[0]._price = 5; }, "'_skins[0]._price'"},
        {[](JellySkins& t) { t._skins[2]._id = 1; }, "'_skins[2]._id'"},
        {[](JellySkins& t) { t._skins[1]._material = "WOOD"; }, "'_skins[1]._material'"},
        {[](JellySkins& t) { t._skins[1]._price = -1; }, "'_skins[1]._price'"},
        {[](JellySkins& t) { t._skins.clear(); }, "'_skins'"},
    };
    for (const Case& c : cases) {
        JellySkins t;
        fill(t);
        // The unspoiled table must pass first; otherwise the error below could come from fill and
        // not from the spoiled field.
        EXPECT_NO_THROW(t.check());
        c.spoil(t);
        try {
            t.check();
            // Reached only when check() returns without throwing. It records a failure without
            // stopping, so the remaining cases still run.
            ADD_FAILURE() << c.field << " passed";
        } catch (const rt::DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // The shipped table is held to the same rules, so a designer's bad edit fails here.
    EXPECT_NO_THROW(JellySkins::loadChecked("data/skins/jelly_skins"));
}

TEST_F(SkinShopTest, ASkinIsPaidForOnceAndOnlyWithEnoughCoins) {
    JellySkins t;
    fill(t);
    SkinsSO owned;
    DataSO progress;
    // With 150 coins, skin 1 at 100 can be bought and leaves 50, while skin 2 at 200 is 50 short.
    // The shop works on these very objects, which is why the money and the owned ids are checked
    // on them directly.
    progress.money = 150;
    SkinShop shop(t, owned, progress);
    EXPECT_TRUE(shop.owns(0));  // free
    EXPECT_EQ(shop.worn()._id, 0);
    EXPECT_TRUE(UISkinsButton::canBuySomething(t, owned, progress));  // skin 1, for 100
    EXPECT_EQ(shop.buy(2), SkinShop::Result::NotEnoughCoins);
    EXPECT_EQ(shop.shortfall(2), 50);
    EXPECT_EQ(progress.money, 150);
    EXPECT_FALSE(shop.wear(2));
    EXPECT_EQ(shop.buy(1), SkinShop::Result::Bought);
    EXPECT_EQ(progress.money, 50);
    EXPECT_FALSE(UISkinsButton::canBuySomething(t, owned, progress));  // skin 2 costs 200
    // Buying also puts the skin on. The free skin 0 counts as owned without an entry here, so only
    // id 1 is listed.
    EXPECT_EQ(owned._owned, std::vector<int>{1});
    EXPECT_EQ(shop.worn()._id, 1);
    EXPECT_EQ(shop.buy(1), SkinShop::Result::AlreadyOwned);
    EXPECT_EQ(shop.buy(9), SkinShop::Result::Unknown);
    EXPECT_EQ(progress.money, 50);
    EXPECT_TRUE(shop.wear(0));
    EXPECT_EQ(shop.worn()._id, 0);
    // One sale gives one event: the refused, repeated and unknown purchases leave no trace in the
    // log.
    EXPECT_EQ(designEvents(), std::vector<std::string>{"Shop:Buy:Item_1"});
    // A worn id the table lost (or never sold) wears the first skin.
    owned._worn = 2;
    // Id 2 is in the table but was never bought, so this is the "never sold" half of the rule.
    EXPECT_EQ(shop.worn()._id, 0);
}

TEST_F(SkinShopTest, TheScreenWearsBuysAndRefusesAndTheJellyFollows) {
    auto progress = rt::Assets::load<DataSO>("data/save/data");
    auto owned = rt::Assets::load<SkinsSO>("data/save/skins");
    auto skins = JellySkins::loadChecked("data/skins/jelly_skins");
    progress->money = 300;
    auto& jelly = rt::GameObject::create("Jelly");
    auto* renderer = &jelly.addComponent<rt::MeshRenderer>();
    // The renderer holds this material as its shared one, so the colour the wearer applies can be
    // read straight from the variable.
    auto material = rt::Material::create("Glossy");
    renderer->setSharedMaterial(material);
    auto& wearer = jelly.addComponent<JellySkinWearer>();
    wearer._renderer = renderer;
    wearer._skins = skins;
    wearer._skinsSO = owned;
    rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/skins_screen"));
    tick();
    auto* screen = rt::findObjectsOfType<UISkinsScreen>(true).front();
    ASSERT_EQ(screen->cards().size(), skins->_skins.size());
    screen->Show();
    tick(30);
    EXPECT_EQ(screen->coinsText()->text(), "300");
    EXPECT_EQ(screen->card(0)->state(), UISkinCard::State::Worn);
    const JellySkin& cheap = skins->_skins[1];
    const JellySkin& dear = skins->_skins.back();
    // These guard the test against new prices in the shipped table. If the cheap skin costs 100,
    // 200 coins remain and the last skin must cost at least 201 to be refused.
    ASSERT_LE(cheap._price, 300);
    ASSERT_GT(dear._price, 300 - cheap._price);
    // card() takes a skin id, unlike cards(), which is indexed by position. The frames after the
    // tap let the input reach the card and its effects show before anything is checked.
    auto tap = [&](int id) {
        rt::ScriptedInput::instance().tap(screenPointOf(screen->card(id)->gameObject()));
        tick(3);
    };

    tap(cheap._id);
    EXPECT_EQ(progress->money, 300 - cheap._price);
    EXPECT_EQ(screen->coinsText()->text(), std::to_string(300 - cheap._price));
    EXPECT_EQ(screen->card(cheap._id)->state(), UISkinCard::State::Worn);
    EXPECT_EQ(screen->card(0)->state(), UISkinCard::State::Owned);
    EXPECT_EQ(material->color().r, cheap._color.r);
    EXPECT_EQ(material->color().b, cheap._color.b);

    tap(dear._id);
    EXPECT_EQ(progress->money, 300 - cheap._price);
    EXPECT_EQ(screen->card(dear._id)->state(), UISkinCard::State::ForSale);
    EXPECT_TRUE(screen->messageText()->gameObject().activeInHierarchy());
    EXPECT_EQ(screen->messageText()->text(), "NOT ENOUGH COINS");
    EXPECT_EQ(screen->card(dear._id)->priceText()->color(), screen->card(dear._id)->_tooDearColor);
    // The refusal message goes away by itself; no further tap is made before it is checked again.
    tick(200);
    EXPECT_FALSE(screen->messageText()->gameObject().activeInHierarchy());

    tap(0);  // owned: worn again, for nothing
    EXPECT_EQ(owned->_worn, 0);
    EXPECT_EQ(progress->money, 300 - cheap._price);
    EXPECT_EQ(material->color().b, skins->_skins[0]._color.b);
    EXPECT_EQ(designEvents(), std::vector<std::string>{"Shop:Buy:Item_" + std::to_string(cheap._id)});
}

// Every card's texts (in each state) and the screen's own fit in every table.
TEST_F(SkinShopTest, TheScreenFitsInEveryLanguage) {
    auto data = rt::Assets::load<TolvarLib::LocalizationData>("data/localization/localization_data");
    auto skins = JellySkins::loadChecked("data/skins/jelly_skins");
    for (auto& file : data->csvFiles) {
        // Each language gets a new runtime, and the locale and tables are in place before the
        // screen is created, so its texts are built in that language from the start.
        rt::Runtime::create({.fixedStep = true});
        rt::DeviceProfile profile;
        profile.locale = rt::parseLocale(file->name());
        rt::Device::setProfile(profile);
        TolvarLib::Localization::init(nullptr, data);
        rt::GameObject& root = rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/skins_screen"));
        tick();
        auto* screen = rt::findObjectsOfType<UISkinsScreen>(true).front();
        screen->Show();
        tick(30);
        // The states are forced through present(), without going through the shop, so each card is
        // measured in all three whatever its price.
        for (auto state : {UISkinCard::State::ForSale, UISkinCard::State::Owned, UISkinCard::State::Worn}) {
            for (size_t i = 0; i < skins->_skins.size(); ++i) screen->cards()[i]->present(skins->_skins[i], state, true);
            screen->messageText()->setText(TolvarLib::Localization::localized("NOT ENOUGH COINS"));
            screen->messageText()->gameObject().setActive(true);
            // No frame runs inside this loop, so the layout must be brought up to date by hand
            // before fits() measures the new texts.
            rt::UiSystem::current().updateLayout();
            for (rt::Text* t : root.getComponentsInChildren<rt::Text>())
                EXPECT_TRUE(t->fits()) << file->name() << ": '" << t->text() << "' in " << t->gameObject().name();
        }
    }
    // The profile is set apart from the runtimes created above, so it is put back here to keep the
    // last locale out of later tests.
    rt::Device::resetProfile();
}

// Arabic reads the cards from the right: the first card at the top right, and a
// price at its coin's left; English keeps them the other way round.
TEST_F(SkinShopTest, RightToLeftLanguagesReadTheCardsFromTheRight) {
    auto data = rt::Assets::load<TolvarLib::LocalizationData>("data/localization/localization_data");
    for (const char* code : {"en", "ar"}) {
        rt::Runtime::create({.fixedStep = true});
        rt::DeviceProfile profile;
        profile.locale = rt::parseLocale(code);
        rt::Device::setProfile(profile);
        TolvarLib::Localization::init(nullptr, data);
        rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/skins_screen"));
        tick();
        auto* screen = rt::findObjectsOfType<UISkinsScreen>(true).front();
        screen->Show();
        tick(30);
        ASSERT_GE(screen->cards().size(), 2u);
        const bool rtl = std::string(code) == "ar";
        const float first = screenPointOf(screen->cards()[0]->gameObject()).x;
        const float second = screenPointOf(screen->cards()[1]->gameObject()).x;
        // A larger x is further right, so the first card must lie right of the second in Arabic
        // and must not in English. The price and coin check below works the same way.
        EXPECT_EQ(first > second, rtl) << code;
        UISkinCard& card = *screen->cards()[1];
        // The second card is used because the first skin is free; a price beside a coin needs a
        // card that is still for sale.
        ASSERT_EQ(card.state(), UISkinCard::State::ForSale) << code;
        const float coin = screenPointOf(card.gameObject().transform().find("Coin")->gameObject()).x;
        const float price = screenPointOf(card.priceText()->gameObject()).x;
        EXPECT_EQ(price < coin, rtl) << code;
    }
    rt::Device::resetProfile();
}

} // namespace
