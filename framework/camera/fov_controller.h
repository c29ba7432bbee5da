// Picks the main camera's vertical field of view from the screen's shape when
// created: tall phones (9:19 or taller), ordinary phones, tablets (3:4 or wider).
#pragma once
#include "platform/scene/component.h"

namespace TolvarLib {

class FOVController : public rt::Behaviour {
public:
    static constexpr float TALL_ASPECT = 0.47368422f;  // 9 / 19
    static constexpr float TABLET_ASPECT = 0.75f;      // 3 / 4

    void awake() override;

    float currentFOV() const { return _currentFOV; }
    float defaultFOV() const { return fov_1080; }
    // The field of view for a screen of aspect width / height.
    float fovFor(float aspect) const;

    // Designer data, for set-up in code.
    void setFovs(float iPad, float phone, float tall) {
        fov_IPad = iPad;
        fov_1080 = phone;
        fov_IPhoneX = tall;
    }

    FIELDS_AS("_fovIPad, _fov1080, _fovIPhoneX", fov_IPad, fov_1080, fov_IPhoneX)

private:
    float fov_IPad = 55;
    float fov_1080 = 60;
    float fov_IPhoneX = 65;
    float _currentFOV = 60;
};

// Width over height of the screen in pixels.
float screenAspect();

} // namespace TolvarLib
