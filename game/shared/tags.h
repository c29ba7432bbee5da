// Tags of the parents under which managers find their children.
#pragma once

struct Tags {
    // Parent of the camera manager's cameras.
    static constexpr const char* Camera = "CameraParentTag";
    // Parent whose children are the UI manager's screens.
    static constexpr const char* UI = "UIParentTag";
};
