// The scene the executable shows while no game scene is installed: a lit,
// slowly turning mesh on a ground plane under a sky, with fog and particles.
#pragma once

namespace jr {
void buildDemoScene();
}
