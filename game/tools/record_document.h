// Writing an edited asset record back to its document under the asset folder,
// in the text form the content tools write, so a tuning session's result is
// an ordinary designer file.
#pragma once
#include "platform/assets/asset_record.h"
#include <string>

// The record's document: {"type": <its class>, then its fields in declared order}.
std::string recordDocumentText(rt::AssetRecord& record);
// Replaces <asset folder>/<its path>.json atomically and returns that file.
// Throws std::invalid_argument for a record made in code (it has no document).
std::string saveRecordDocument(rt::AssetRecord& record);
