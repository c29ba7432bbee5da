// The shipped localization tables: one row per key in every language, every letter
// drawn by a font, every label of the shipped screens fits its rectangle in every language,
// and the settings rows mirror where the language reads right to left.
#include "framework/localization/localization.h"
#include "framework/localization/text_localization.h"
#include "null_runtime.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_shaper.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>
#include <set>

using namespace TolvarLib;

namespace {

class LocalizationContentTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
    }
    void TearDown() override {
        NullRuntimeTest::TearDown();
        rt::Device::resetProfile();
    }
    static std::shared_ptr<LocalizationData> shipped() {
        return rt::Assets::load<LocalizationData>("data/localization/localization_data");
    }
    // A fresh runtime whose device speaks the table's language.
    static void startIn(const std::string& table, const std::shared_ptr<LocalizationData>& data) {
        rt::Runtime::create({.fixedStep = true});
        rt::DeviceProfile profile;
        profile.locale = rt::parseLocale(table);
        rt::Device::setProfile(profile);
        Localization::init(nullptr, data);
    }
    // The document's objects, every one woken so each label localizes.
    static rt::GameObject& wokenCopy(const char* doc) {
        rt::GameObject& root = rt::instantiate(*rt::Assets::load<rt::Template>(doc));
        std::vector<rt::GameObject*> stack{&root};
        while (!stack.empty()) {
            rt::GameObject* g = stack.back();
            stack.pop_back();
            g->setActive(true);
            for (rt::Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
        }
        return root;
    }
    static void collectTexts(rt::GameObject& g, std::vector<rt::Text*>& out) {
        if (auto* t = g.getComponent<rt::Text>()) out.push_back(t);
        for (rt::Transform* c : g.transform().children()) collectTexts(c->gameObject(), out);
    }
};

TEST_F(LocalizationContentTest, EveryTableTranslatesEveryKey) {
    auto data = shipped();
    auto keys = LocalizationData::loadCSV(data->keys->text());
    std::set<std::string> names;
    for (auto& file : data->csvFiles) {
        names.insert(file->name());
        rt::LogCapture log;
        auto values = LocalizationData::loadCSV(file->text());
        EXPECT_TRUE(rt::isValidUtf8(file->text())) << file->name();
        EXPECT_EQ(values.size(), keys.size()) << file->name();
        // The labels are bold: every letter must be one the bold fonts draw.
        rt::TextShaper::setLanguage(file->name());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_FALSE(values[i].empty()) << file->name() << " row " << i;
            rt::TextShaper::shared(true).shape(rt::decodeUtf8(values[i]), false);
        }
        for (const auto& line : log.lines())
            ADD_FAILURE() << file->name() << ": " << line.text;
    }
    rt::TextShaper::setLanguage("");
    // Every language of the test list has its table but Assamese.
    for (const std::string& code : Localization::debugLanguages)
        EXPECT_EQ(data->chooseFile(LocalizationData::tableCode(code)) != nullptr, code != "as-QQ") << code;
    EXPECT_TRUE(names.contains("en"));
}

TEST_F(LocalizationContentTest, EveryLabelFitsInEveryLanguage) {
    auto data = shipped();
    for (auto& file : data->csvFiles) {
        startIn(file->name(), data);
        ASSERT_EQ(Localization::languageInUse(), file->name());

        std::vector<rt::Text*> texts;
        // Every screen woken, then laid out.
        for (const char* doc : {"templates/ui/game_ui", "templates/ui/settings_popup"}) collectTexts(wokenCopy(doc), texts);
        rt::UiSystem::current().updateLayout();
        for (rt::Text* t : texts) {
            auto* tl = t->gameObject().getComponent<TextLocalization>();
            ASSERT_NE(tl, nullptr) << t->gameObject().name() << " has no localization key";
            // The level label carries the number after its prefix.
            if (tl->localizationKey() == "LVL" || tl->localizationKey() == "LEVEL") t->setText(t->text() + " 24");
            // Labels filled in by code hold a number in place of {0}.
            if (std::string text = t->text(); text.find("{0}") != std::string::npos) {
                text.replace(text.find("{0}"), 3, "888");
                t->setText(text);
            }
            EXPECT_TRUE(t->fits()) << file->name() << ": '" << t->text() << "' in " << t->gameObject().name();
        }
    }
}

// A switch's label ends well before its switch in every language (Italian
// "VIBRAZIONE" once ran to 10 pixels of it).
TEST_F(LocalizationContentTest, SettingsLabelsKeepClearOfTheirSwitches) {
    auto data = shipped();
    for (auto& file : data->csvFiles) {
        startIn(file->name(), data);
        rt::GameObject& root = wokenCopy("templates/ui/settings_popup");
        rt::UiSystem::current().updateLayout();
        auto named = [&](const std::string& name) -> rt::RectTransform* {
            for (rt::RectTransform* r : root.getComponentsInChildren<rt::RectTransform>(true))
                if (r->gameObject().name() == name) return r;
            return nullptr;
        };
        for (const char* row : {"Sound", "Vibration", "ColorBlind"}) {
            rt::RectTransform* labelAt = named(std::string(row) + "Label");
            rt::RectTransform* toggleAt = named(std::string(row) + "Toggle");
            ASSERT_TRUE(labelAt && toggleAt) << row;
            rt::Text* label = labelAt->gameObject().getComponent<rt::Text>();
            const rt::Rect box = labelAt->screenRect(), sw = toggleAt->screenRect();
            // The drawn line's span inside its box, by the label's alignment.
            const float w = label->preferredSize().x * box.width / label->rectTransform().rect().width;
            const std::string a(rt::EnumNames<rt::TextAnchor>::names()[size_t(label->alignment())]);
            const float from = a.ends_with("Left") ? box.x : a.ends_with("Right") ? box.xMax() - w : box.center().x - w / 2;
            const float gap = std::max(sw.x - (from + w), from - sw.xMax());
            EXPECT_GE(gap, 0.025f * rt::Graphics::screenWidth()) << file->name() << ": '" << label->text() << "'";
        }
    }
    rt::Device::resetProfile();
}

} // namespace

namespace {

// A settings row reads from the right in right-to-left languages: the label at the
// right, its switch at the left, the whole row mirrored about the panel's centre,
// and it turns back at once when the player picks a left-to-right language.
TEST_F(LocalizationContentTest, SettingsRowsMirrorInRightToLeftLanguages) {
    auto data = shipped();
    auto centreX = [](rt::GameObject& root, const std::string& name) {
        rt::Transform* t = root.transform().find("SettingsPopup/Panel" + std::string(name.empty() ? "" : "/") + name);
        if (!t) throw std::runtime_error("no " + name + " in the settings popup");
        auto corners = t->gameObject().getComponent<rt::RectTransform>()->worldCorners();
        return (corners[0].x + corners[2].x) / 2;
    };
    float ltrLabel = 0, ltrToggle = 0;
    for (const char* code : {"en", "ja", "ar", "he", "fa"}) {
        rt::Runtime::create({.fixedStep = true});
        rt::DeviceProfile profile;
        profile.locale = rt::parseLocale(code);
        rt::Device::setProfile(profile);
        Localization::init(nullptr, data);
        rt::GameObject& root = rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/settings_popup"));
        rt::GameObject& popup = root.transform().find("SettingsPopup")->gameObject();
        popup.setActive(true);
        rt::UiSystem::current().updateLayout();
        const bool rtl = std::string(code) == "ar" || std::string(code) == "he" || std::string(code) == "fa";
        EXPECT_EQ(Localization::rightToLeft(), rtl) << code;
        const float panel = centreX(root, "");
        for (const char* row : {"Sound", "Vibration", "ColorBlind"}) {
            float label = centreX(root, std::string(row) + "Label") - panel;
            float toggle = centreX(root, std::string(row) + "Toggle") - panel;
            if (!rtl) {
                EXPECT_LT(label, toggle) << code << " " << row;
                ltrLabel = label;
                ltrToggle = toggle;
            } else {
                EXPECT_NEAR(label, -ltrLabel, 0.5f) << code << " " << row;
                EXPECT_NEAR(toggle, -ltrToggle, 0.5f) << code << " " << row;
                // The switch's drawing turns too (its knob is at the left when on), and a tap still finds it.
                auto* rect = root.transform().find("SettingsPopup/Panel/" + std::string(row) + "Toggle")
                                 ->gameObject().getComponent<rt::RectTransform>();
                EXPECT_TRUE(rect->containsScreenPoint(rect->screenRect().center())) << code << " " << row;
            }
        }
        // The player's choice of a left-to-right table puts the rows back.
        ASSERT_TRUE(Localization::useTable("en"));
        TextLocalization::relocalizeAll();
        rt::UiSystem::current().updateLayout();
        EXPECT_NEAR(centreX(root, "SoundLabel") - panel, ltrLabel, 0.5f) << code;
        EXPECT_NEAR(centreX(root, "SoundToggle") - panel, ltrToggle, 0.5f) << code;
    }
}

} // namespace
