// The live jelly tuning window of the developer overlay: every field of the
// player's and the enemy's JellyParametersSO and the enemy's tuning, applied
// to the running race as they change (the jelly's baked curve tables follow
// their records), a shape-index scrubber for the player's jelly, frame and
// jelly step times, and a save button per record that writes it back to its
// document under assets/.
#pragma once

namespace rt {
class DevOverlay;
}

void installJellyTuningPanel(rt::DevOverlay& overlay);
