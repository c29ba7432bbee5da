// Player choices about how the game shows itself, kept on the device (the
// key-value store) rather than in the progress save.
#pragma once

namespace Accessibility {
// Gate cues in a palette told apart without red and green.
bool colorBlindCues();
// Keeps the choice at once and tells the game ("SETTINGS_COLOR_BLIND_CHANGED");
// false when the store could not be written.
bool setColorBlindCues(bool on);
} // namespace Accessibility
