// The designer's limits on what drawing a frame may cost on the device: the
// drawing buffer's pixels (a phone's screen at a device pixel ratio of 3 is
// nine pixels for each of the page's) and the frame time the 3D scene's
// resolution is scaled to keep. Applied once the game starts.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/assets/fields.h"

class DisplaySettings : public rt::AssetRecord {
public:
    static constexpr const char* kPath = "data/display";

    // Sets the running application's display budget from the record at kPath.
    static void apply();

    // Drawing-buffer pixels at most (the browser's canvas); 0 has no cap.
    double _pixelBudget = 0;
    // Frames slower than this scale the scene down; 0 never does.
    float _frameBudgetMs = 0;
    // The least share of the width and height the scene is drawn at.
    float _minSceneScale = 0.5f;

    FIELDS(_pixelBudget, _frameBudgetMs, _minSceneScale)
};
