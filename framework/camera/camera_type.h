// The kinds of camera a scene may register with the camera manager, one
// camera per kind.
#pragma once
#include "platform/assets/fields.h"

namespace TolvarLib {

enum class CameraType { Main, Gameplay, Menu, Transition, End };

// The kind's name, as written in documents and log lines.
inline const char* cameraTypeName(CameraType type);

// How a managed camera places itself.
enum class CameraBehaviour {
    Fixed = 0,        // stays where it is placed
    SetPosition = 1,  // placed at its target offset each time it is about to become active
    Follow = 2,       // placed at its target offset every frame
};

} // namespace TolvarLib

RT_ENUM_NAMES(TolvarLib::CameraType, "Main", "Gameplay", "Menu", "Transition", "End")
RT_ENUM_NAMES(TolvarLib::CameraBehaviour, "Fixed", "SetPosition", "Follow")

inline const char* TolvarLib::cameraTypeName(CameraType type) {
    auto& names = rt::EnumNames<CameraType>::names();
    auto i = static_cast<size_t>(type);
    return i < names.size() ? names[i].data() : "Unknown";
}
