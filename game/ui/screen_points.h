// Where interface controls sit on the screen, for code that taps them through
// the scripted pointer (the autoplay bot, tests).
#pragma once
#include "platform/math/vector.h"
#include <string>

namespace rt {
class GameObject;
}

// The centre of the object's rectangle in screen pixels, y from the bottom,
// after laying out the canvases for the current screen. Throws
// std::invalid_argument when the object has no RectTransform.
rt::Vector2 screenPointOf(const rt::GameObject& object);
// The same for the active object of that name; throws std::invalid_argument
// naming it when there is none.
rt::Vector2 screenPointOf(const std::string& objectName);
