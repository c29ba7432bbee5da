// The text form the content tools write documents in: objects indented by two
// blanks, one member a line, but arrays of plain values on one line, so short
// files still diff well.
#pragma once
#include "platform/assets/fields.h"
#include <string>

namespace rt {

std::string documentText(const Json& document);

} // namespace rt
