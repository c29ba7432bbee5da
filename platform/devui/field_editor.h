// Dear ImGui widgets for an object's serialised fields, driven by its FIELDS
// declaration: numbers, flags, 2- to 4-vectors and curves (a plot and a row
// per key). An edit is read back into the object at once; a value the object
// refuses is shown in red and changes nothing. References and texts are left out.
#pragma once
#include "platform/assets/fields.h"

namespace rt {
// True when a field changed this frame.
bool editFields(Serializable& object);
}
using rt::editFields;
