// The localization tables: a key table and one translation table per
// language, each named by its language code ("de-DE", or just "id"). A table
// is plain text, one row per line, two comma-separated fields per row (no
// quoting); only the second field counts, and row i of a translation table
// translates the key in row i of the key table.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/assets/text_asset.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

class LocalizationData : public rt::AssetRecord {
public:
    std::shared_ptr<rt::TextAsset> keys;
    std::vector<std::shared_ptr<rt::TextAsset>> csvFiles;

    // Key to text for the table that best fits languageCode (exact name, else
    // the last table of the same language); empty with success false when
    // none fits or a table is not UTF-8 text.
    std::map<std::string, std::string> loadDictionary(const std::string& languageCode, bool& success) const;
    // The table chosen for a code, or null.
    std::shared_ptr<rt::TextAsset> chooseFile(const std::string& languageCode) const;
    std::shared_ptr<rt::TextAsset> getFile(const std::string& fileName) const;
    bool hasFile(const std::string& fileName) const { return getFile(fileName) != nullptr; }

    // The code to look a table up by for a device code as phones send it
    // ("zh_TW", "zh-Hant-HK", "iw-IL"): legacy language codes take today's
    // (iw he, in id, ji yi) and Chinese is "zh-Hant" or "zh-Hans" by its script,
    // else by its country.
    static std::string tableCode(const std::string& deviceCode);

    // A row's two fields: its name (the key's id in every table) and its text.
    struct Row {
        std::string name, text;
    };
    // Every row split at its first comma (a text may hold commas); an empty row
    // (and one error line) for a line without a comma.
    static std::vector<Row> loadRows(const std::string& text);
    // The second field of every row.
    static std::vector<std::string> loadCSV(const std::string& text);
    // How a translation table is out of step with the key table: its row count, and
    // rows whose name is not the key table's at the same place.
    static std::vector<std::string> rowsOutOfStep(const std::vector<Row>& keyRows, const std::vector<Row>& rows);

    FIELDS_AS("_keys, _csvFiles", keys, csvFiles)
};

} // namespace TolvarLib
