/*
 * Collects a record's fields through its own visitFields, puts them after the type name in one
 * JSON object, and writes that text over the document the record was loaded from.
 */
#include "game/tools/record_document.h"

#include "platform/assets/assets.h"
#include "platform/assets/document_text.h"
#include "platform/assets/type_registry.h"
#include "platform/storage/storage.h"
#include <stdexcept>
#include <typeinfo>

std::string recordDocumentText(rt::AssetRecord& record) {
    rt::Json doc = rt::Json::object();
    doc["type"] = rt::TypeRegistry::instance().nameOf(typeid(record));
    rt::Json fields = rt::Json::object();
    rt::FieldIO io(rt::FieldIO::Mode::Write, fields);
    record.visitFields(io);
    for (auto& [key, value] : fields.items()) doc[key] = value;
    return rt::documentText(doc) + "\n";
}

std::string saveRecordDocument(rt::AssetRecord& record) {
    // Checked first, because an empty path would resolve to a bare ".json".
    if (record.assetPath().empty())
        throw std::invalid_argument("the record '" + record.name() + "' was made in code and has no document to save to");
    const std::string file = rt::Assets::resolve(record.assetPath() + ".json");
    // The whole text is built before the write starts, so an exception while visiting the fields
    // leaves the old document untouched.
    rt::Storage::durableWriteText(file, recordDocumentText(record));
    return file;
}
