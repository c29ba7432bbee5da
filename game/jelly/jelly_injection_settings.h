// Tuning of the ink-swirl fluid: grid sizes, time step, the fades and the
// pressure solve. Values come from the designer's record.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/assets/fields.h"
#include <cstdint>

// Which of the fluid's layers the output material shows.
enum class NavierStokeOutputLayers : std::int32_t { density = 0, velocity = 1, divergence = 2, curl = 3, pressure = 4 };
RT_ENUM_NAMES(NavierStokeOutputLayers, "density", "velocity", "divergence", "curl", "pressure")

class JellyInjectionSettings : public rt::AssetRecord {
public:
    int simulationRes() const { return _simulationRes; }
    int dyeRes() const { return _dyeRes; }
    float vorticity() const { return _vorticity; }
    float timeScale() const { return _timeScale; }
    float velocityScale() const { return _velocityScale; }
    float pressureDissipation() const { return _pressureDissipation; }
    float densityDissipation() const { return _densityDissipation; }
    float velocityDissipation() const { return _velocityDissipation; }
    int pressureIterations() const { return _pressureIterations; }
    NavierStokeOutputLayers outputLayer() const { return _outputLayer; }
    float splatRadius() const { return _splatRadius; }
    float emittiedDensity() const { return _emittiedDensity; }
    bool demoMode() const { return _demoMode; }

    // Records are data; tests and tools fill them through the fields.
    int _simulationRes = 256;
    int _dyeRes = 256;
    float _vorticity = 25;
    float _timeScale = 1;
    float _velocityScale = 0;
    float _pressureDissipation = 0.9f;
    float _densityDissipation = 0.9f;
    float _velocityDissipation = 0.9f;
    int _pressureIterations = 4;
    NavierStokeOutputLayers _outputLayer = NavierStokeOutputLayers::density;
    float _splatRadius = 0;
    float _emittiedDensity = 0;
    bool _demoMode = true;

    FIELDS(_simulationRes, _dyeRes, _vorticity, _timeScale, _velocityScale, _pressureDissipation,
           _densityDissipation, _velocityDissipation, _pressureIterations, _outputLayer, _splatRadius,
           _emittiedDensity, _demoMode)
};
