// Table choice, the two-field row format, the device probe and text widgets.
#include "framework/localization/localization.h"
#include "framework/localization/text_localization.h"
#include "platform/assets/assets.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include "temp_dir.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace TolvarLib;

namespace {

// Wraps text as an asset in memory, so most tests here need no files.
std::shared_ptr<rt::TextAsset> table(const std::string& name, const std::string& text) {
    return std::make_shared<rt::TextAsset>(name, text);
}

// A key table of `rows` rows ("k0".."kN") and translation tables named as given,
// each translating k0 to its own name.
std::shared_ptr<LocalizationData> makeData(const std::vector<std::string>& names, int rows = 2) {
    auto d = std::make_shared<LocalizationData>();
    std::string keys, values;
    // The line feed goes before each row but the first. One after the last row would add an empty
    // entry. Each row has the same first field, so the check for swapped rows stays quiet.
    for (int i = 0; i < rows; ++i) keys += (i ? "\n" : "") + std::string("id,k") + std::to_string(i);
    d->keys = table("keys", keys);
    for (auto& n : names) {
        // Looking up k0 thus tells which table was picked. The other rows read the same in every
        // table: k1 gives "v1".
        std::string v = "id," + n;
        for (int i = 1; i < rows; ++i) v += "\nid,v" + std::to_string(i);
        d->csvFiles.push_back(table(n, v));
    }
    return d;
}

// Runs each test with a fresh runtime and puts the device profile back afterwards, so a locale set
// by one test does not reach the next.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Device::resetProfile();
        rt::Log::setStderrEnabled(true);
    }
    // Has to be called before Localization::init, which reads the device's language while it runs.
    static void deviceLocale(const std::string& language, const std::string& country) {
        rt::DeviceProfile p;
        p.locale = rt::DeviceLocale{language, country};
        rt::Device::setProfile(p);
    }
};

// An exact name wins wherever it stands: fr-CA is taken although "fr" comes later. Failing that,
// the last table of the same language is used, so pt-AO gets pt-BR and not pt-PT. With no table of
// the language there is no choice at all.
TEST_F(LocalizationTest, ChoosesTheExactTableElseTheLastOfTheSameLanguage) {
    struct Case {
        std::string device;
        std::vector<std::string> tables;
        std::string chosen;  // "" for none
    } cases[] = {
        {"pt-BR", {"pt-PT", "pt-BR"}, "pt-BR"},
        {"pt-BR", {"pt-BR", "pt-PT"}, "pt-BR"},
        {"pt-AO", {"pt-PT", "pt-BR"}, "pt-BR"},
        {"de-AT", {"fr-FR", "de"}, "de"},
        {"id", {"it-IT", "id"}, "id"},
        {"en-US", {"de-DE", "fr-FR"}, ""},
        {"fr-CA", {"fr-FR", "fr-CA", "fr"}, "fr-CA"},
    };
    for (auto& c : cases) {
        auto d = makeData(c.tables);
        // Null when no table fits, which the comparison below turns into an empty name.
        auto file = d->chooseFile(c.device);
        EXPECT_EQ(file ? file->name() : "", c.chosen) << c.device;
        // Starts as true, so the en-US case passes only if loadDictionary itself sets it to false.
        bool ok = true;
        auto dict = d->loadDictionary(c.device, ok);
        EXPECT_EQ(ok, !c.chosen.empty()) << c.device;
        EXPECT_EQ(ok ? dict["k0"] : "", c.chosen) << c.device;
    }
}

// A row without a comma still gives an entry, an empty one, because keys and values are matched by
// position and dropping it would shift every later translation. Carriage returns are removed
// wherever they stand, so "T\rW\rO" reads as TWO and not as three rows.
TEST_F(LocalizationTest, RowsSplitAtTheirFirstCommaAndRowsWithoutOneGiveEmptyEntries) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        int errors;
    } cases[] = {
        {"a,ONE\nb,TWO", {"ONE", "TWO"}, 0},
        {"a,ONE\r\nb,TWO\r\n", {"ONE", "TWO", ""}, 1},      // trailing line feed: a last empty row
        {"a,ONE, TWO\nb,THREE", {"ONE, TWO", "THREE"}, 0},  // a comma inside the text is the text's
        {"a,ONE\n\nb,TWO", {"ONE", "", "TWO"}, 1},          // an empty line
        {"NOCOMMA", {""}, 1},
        {"a,T\rW\rO", {"TWO"}, 0},
    };
    for (auto& c : cases) {
        // A new capture per case, so the count of error lines starts from zero.
        rt::LogCapture log;
        EXPECT_EQ(LocalizationData::loadCSV(c.text), c.values) << c.text;
        int errors = 0;
        // The message speaks of an error but is logged at Info level, so that is where it is
        // counted.
        for (auto& l : log.texts(rt::LogLevel::Info))
            errors += l == "[Localization::loadCSV] Possible Load CSV ERROR, each row must contain 2 values";
        EXPECT_EQ(errors, c.errors) << c.text;
    }
}

TEST_F(LocalizationTest, ShorterTableWinsWithOneMismatchLine) {
    auto d = makeData({"de-DE"}, 10);
    auto& de = d->csvFiles[0];
    // Since de refers to the slot in csvFiles, assigning to it swaps the table inside d. Cutting
    // at the last line feed drops the tenth row whole, so k9 has no partner.
    de = table("de-DE", de->text().substr(0, de->text().rfind('\n')));  // 9 rows
    rt::LogCapture log;
    bool ok = false;
    auto dict = d->loadDictionary("de-DE", ok);
    // A short table is still usable: loading succeeds with the nine pairs that match and drops the
    // key left over.
    EXPECT_TRUE(ok);
    EXPECT_EQ(dict.size(), 9u);
    EXPECT_FALSE(dict.contains("k9"));
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "[Localization::loadDictionary] Possible Localization Error: key count does not match "
                             "value count, fileName: de-DE"));
    EXPECT_TRUE(log.contains("[Localization::loadDictionary] Localization success, loaded item count: 9"));
}

// Rows still match by position; two swapped rows are named on the terminal.
TEST_F(LocalizationTest, SwappedRowsAreWarnedOf) {
    auto d = std::make_shared<LocalizationData>();
    // The first field names the row and the second holds the text, so the dictionary is keyed by
    // "PLAY", not "play".
    d->keys = table("keys", "play,PLAY\nloading,LOADING\ntitle,JELLY RACE");
    d->csvFiles.push_back(table("de-DE", "loading,LADEN\nplay,SPIELEN\ntitle,JELLY RACE"));
    rt::LogCapture log;
    bool ok = false;
    auto dict = d->loadDictionary("de-DE", ok);
    // The warning does not repair anything: row 1 of the table is used for row 1 of the keys, even
    // though it was meant for "loading".
    EXPECT_EQ(dict["PLAY"], "LADEN");
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "[Localization::loadDictionary] Possible Localization Error: table 'de-DE' "
                                                    "row 1 is 'loading' where the key table has 'play'"));
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "[Localization::loadDictionary] Possible Localization Error: table 'de-DE' "
                                                    "row 2 is 'play' where the key table has 'loading'"));
    // Two warnings for two swapped rows. The "title" row stands in the same place in both tables
    // and adds none.
    EXPECT_EQ(log.texts(rt::LogLevel::Warning).size(), 2u);
}

// Settings arrive with underscores, encoding suffixes or the older codes iw and in, and each must
// reach its table. Chinese is picked by script: TW and HK lead to zh-Hant, CN to zh-Hans.
TEST_F(LocalizationTest, PhoneCodesFindTheirTables) {
    struct Case {
        const char* setting;  // as the phone or the environment sends it
        std::string chosen;
    } cases[] = {
        {"zh_TW", "zh-Hant"}, {"zh-Hant-HK", "zh-Hant"}, {"zh_HK.UTF-8", "zh-Hant"}, {"zh-Hant", "zh-Hant"},
        {"zh_CN", "zh-Hans"}, {"zh-Hans-SG", "zh-Hans"}, {"zh", "zh-Hans"},          {"iw_IL", "he"},
        {"he", "he"},         {"in_ID", "id"},           {"ja_JP", "ja"},             {"fa_IR", "fa"},
        {"pt_BR", "pt-BR"},
    };
    // zh-Hant stands after zh-Hans on purpose for the bare "zh" case: the rule of the last table
    // of a language would pick zh-Hant, so getting zh-Hans shows that the code was mapped first.
    auto data = makeData({"he", "id", "ja", "fa", "pt-PT", "pt-BR", "zh-Hans", "zh-Hant"});
    for (auto& c : cases) {
        rt::DeviceProfile p;
        p.locale = rt::parseLocale(c.setting);
        // Stops the test when a setting does not parse, since the checks below would then say
        // nothing about table choice.
        ASSERT_TRUE(p.locale) << c.setting;
        rt::Device::setProfile(p);
        Localization::init(nullptr, data);
        EXPECT_EQ(Localization::languageInUse(), c.chosen) << c.setting << " sent as " << Localization::countryCode();
    }
}

TEST_F(LocalizationTest, InitUsesTheDeviceLanguageAndFallsBackToKeys) {
    deviceLocale("de", "DE");
    rt::LogCapture log;
    EXPECT_EQ(Localization::localized("k0"), "k0");  // before init
    Localization::init(nullptr, makeData({"fr-FR", "de-DE"}));
    EXPECT_EQ(Localization::countryCode(), "de-DE");
    EXPECT_EQ(Localization::languageInUse(), "de-DE");
    EXPECT_EQ(Localization::localized("k0"), "de-DE");
    // An unknown key comes back as itself even while a table is in use.
    EXPECT_EQ(Localization::localized("missing"), "missing");
    EXPECT_TRUE(log.contains("Getting Language code: getLanguage"));
    EXPECT_TRUE(log.contains("Language code getCountry: DE"));
    EXPECT_TRUE(log.contains("[Localization::languageCountryCode] Code: de-DE"));

    // A language without a table reads the keys, and the log says so once.
    deviceLocale("ja", "JP");
    // Drops the lines of the first init, so the count below covers the second one only.
    log.clear();
    // A second init replaces the first choice completely: the German table must no longer answer.
    Localization::init(nullptr, makeData({"fr-FR", "de-DE"}));
    EXPECT_EQ(Localization::languageInUse(), "");
    // Done before the lines are counted, so a lookup that fell back to its key and logged a note
    // would be caught.
    EXPECT_EQ(Localization::localized("k0"), "k0");
    int notes = 0;
    for (auto& l : log.texts(rt::LogLevel::Info)) notes += l.find("No translation for 'ja-JP'") != std::string::npos;
    EXPECT_EQ(notes, 1);
}

TEST_F(LocalizationTest, TableThatIsNotUtf8KeepsTheKeys) {
    deviceLocale("ru", "RU");
    auto d = makeData({"ru-RU"});
    // Both rows are bad, each in its own way, yet the test expects a single error: the table is
    // reported and turned down as a whole.
    d->csvFiles[0] = table("ru-RU", "id,\xD0\x9F\xD0\n" "id,\xC0\xAF");  // cut sequence, overlong slash
    rt::LogCapture log;
    Localization::init(nullptr, d);
    EXPECT_FALSE(Localization::isLocalizationAvailable());
    EXPECT_EQ(Localization::localized("k0"), "k0");
    auto errors = log.texts(rt::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'ru-RU' is not valid UTF-8"), std::string::npos);
}

TEST_F(LocalizationTest, TextWidgetShowsItsTranslation) {
    deviceLocale("hu", "HU");
    Localization::init(nullptr, makeData({"hu-HU"}));
    struct Case {
        std::string key, designed, shown;
    } cases[] = {
        {"k0", "designed", "hu-HU"},
        {"", "k1", "v1"},              // empty key: the designed text is the key
        {"", "not a key", "not a key"},
    };
    for (auto& c : cases) {
        rt::GameObject& g = rt::GameObject::create("label");
        // Held inactive while it is put together, so the key is in place before the widget looks
        // up its text on activation.
        g.setActive(false);
        g.addComponent<rt::Text>().setText(c.designed);
        auto& tl = g.addComponent<TextLocalization>();
        tl.setLocalizationKey(c.key);
        g.setActive(true);
        EXPECT_EQ(g.getComponent<rt::Text>()->text(), c.shown) << c.designed;
        // With an empty key the designed text is taken over as the key, and it stays readable
        // there after the label shows the translation.
        EXPECT_EQ(tl.localizationKey(), c.key.empty() ? c.designed : c.key);
    }
}

TEST_F(LocalizationTest, MissingTableFileIsAContentErrorNamingIt) {
    std::string dir = jrtest::makeTempDir("loc");
    std::filesystem::create_directories(dir + "/loc");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the load below.
    std::ofstream(dir + "/loc/keys.csv") << "a,PLAY";
    // Names a key table that exists and a translation table that does not, so the error can only
    // be about the second.
    std::ofstream(dir + "/loc/data.json")
        << R"({"type": "LocalizationData", "_keys": "loc/keys.csv", "_csvFiles": ["loc/de-DE.csv"]})";
    rt::Assets::setRoot(dir);
    try {
        rt::Assets::load<LocalizationData>("loc/data");
        ADD_FAILURE() << "loaded without its table";
    } catch (const rt::DocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("de-DE.csv"), std::string::npos) << e.what();
    }
    // The fixture's TearDown does not touch the asset root, so it is put back here, before the
    // directory goes.
    rt::Assets::setRoot("");
    std::filesystem::remove_all(dir);
}

} // namespace
