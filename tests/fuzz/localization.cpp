// Localization tables: the input as a translation table against the shipped key
// table, and as the key table against a shipped translation.
#include "framework/localization/localization_data.h"
#include "fuzz_support.h"

namespace {

std::shared_ptr<rt::TextAsset> shipped(const std::string& name) {
    return std::make_shared<rt::TextAsset>(
        name, rt::Assets::readText(rt::Assets::resolve("localization/" + name + ".csv")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto keys = shipped("keys"), german = shipped("de-DE");
    auto table = std::make_shared<rt::TextAsset>("de-DE", std::string(reinterpret_cast<const char*>(data), size));
    TolvarLib::LocalizationData localization;
    bool ok = false;
    localization.keys = keys;
    localization.csvFiles = {table};
    localization.loadDictionary("de-DE", ok);
    localization.keys = std::make_shared<rt::TextAsset>("keys", table->text());
    localization.csvFiles = {german};
    localization.loadDictionary("de", ok);
    return 0;
}
