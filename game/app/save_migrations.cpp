#include "game/app/save_migrations.h"
#include "platform/assets/fields.h"

TOLVAR_REGISTER_MIGRATION(V100)

std::string V100::migration(const std::string& json, const std::string& fileName) {
    // Only the progress record carries the version; the text keeps its field order.
    if (fileName != "DataSO") return json;
    auto text = rt::Json::parse(json);
    if (!text.is_object() || !text.contains("version")) return json;
    text["version"] = 100000;
    return text.dump();
}
