// Lights. The renderer shades with one directional light (RenderSettings::sun
// or the brightest enabled directional light) plus the ambient colour; point and
// spot lights keep their values for components that animate them.
#pragma once
#include "platform/scene/component.h"
#include <vector>

namespace rt {

enum class LightType { Spot, Directional, Point };

class Light : public Component {
public:
    LightType type() const { return type_; }
    void setType(LightType t) { type_ = t; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void setIntensity(float i) { intensity_ = i; }
    float range() const { return range_; }
    void setRange(float r) { range_ = r; }
    float spotAngle() const { return spotAngle_; }
    void setSpotAngle(float a) { spotAngle_ = a; }

    void onEnable() override;
    void onDisable() override;
    ~Light() override;

    // Enabled lights in the order they were enabled.
    static const std::vector<Light*>& enabledLights();
    // The light the renderer shades with this frame, or null.
    static Light* sun();

    FIELDS_AS("_type, _color, _intensity, _range, _spotAngle", type_, color_, intensity_, range_, spotAngle_)

private:
    LightType type_ = LightType::Directional;
    Color color_ = Color::white();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
    bool registered_ = false;
};

// A scene's ambient and sky light (RenderSettings), in force while it is enabled.
class SceneLighting : public Component {
public:
    Color ambientLight() const { return ambientLight_; }
    Color skyLight() const { return skyLight_; }
    void set(Color ambient, Color sky) {
        ambientLight_ = ambient;
        skyLight_ = sky;
    }

    void onEnable() override;
    void onDisable() override;

    FIELDS_AS("_ambientLight, _skyLight", ambientLight_, skyLight_)

private:
    Color ambientLight_ = Color(0.2f, 0.2f, 0.2f, 1);
    Color skyLight_ = Color(0, 0, 0, 1);
    Color previousAmbient_, previousSky_;
};

} // namespace rt

RT_ENUM_NAMES(rt::LightType, "Spot", "Directional", "Point")
