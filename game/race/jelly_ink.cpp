#include "game/race/jelly_ink.h"
#include "game/race/jelly_racer.h"
#include "platform/assets/type_registry.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include <cmath>

RT_REGISTER_COMPONENT(JellyInk)

using namespace rt;

void JellyInk::start() {
    if (JellyInjectionSim* sim = _sim.get()) sim->startInjecting();
}

Color JellyInk::colorOf(JellyState state) const {
    if (_shapeColors.empty()) return Color(1, 1, 1, 1);
    // Colours repeat when there are fewer than shapes: with three colours, state 4 takes colour 1.
    return _shapeColors[size_t(state) % _shapeColors.size()];
}

void JellyInk::splash(Color color, float scale, float speed) {
    JellyInjectionSim* sim = _sim.get();
    if (!sim || !sim->started()) return;
    if (_sleeping) {
        // What faded through the material goes into the ink itself before the fluid moves on.
        sim->fadeInk(_inkShown);
        restoreStrength();
        sim->setEnabled(true);
        _sleeping = false;
    }
    _sinceSplash = 0;
    // Off-centre and in a random direction, so each splash swirls its own way.
    Vector2 uv = Vector2(0.5f, 0.5f) + _random.insideUnitCircle() * 0.18f;
    Vector2 dir = _random.insideUnitCircle();
    if (dir.sqrMagnitude() < 1e-6f) dir = {1, 0};
    dir = dir * (1.0f / std::sqrt(dir.sqrMagnitude()));
    sim->inject(uv, scale, color, Vector3(dir.x * speed, dir.y * speed, 0), nullptr);
    ++_splashes;
}

void JellyInk::fadeAsleep() {
    if (_inkHidden) return;
    const std::shared_ptr<Material>& material = _sim->outputMaterial;
    // Each frame the fluid would have stepped it would have faded the ink once.
    _inkShown *= _sim->inkFadePerStep();
    if (!material) return;
    if (_inkStrength < 0) _inkStrength = material->getFloat("_InkStrength");
    // Below half a colour step the ink no longer shows: the body skips its fetches.
    if (_inkStrength * _inkShown < 0.5f / 255.0f) {
        material->setTexture("_MainTexture", Texture2D::black());
        restoreStrength();
        _inkHidden = true;
        return;
    }
    material->setFloat("_InkStrength", _inkStrength * _inkShown);
}

void JellyInk::restoreStrength() {
    if (_inkStrength >= 0 && _sim && _sim->outputMaterial) _sim->outputMaterial->setFloat("_InkStrength", _inkStrength);
    _inkStrength = -1;
}

// The output material is shared with every other jelly body of this kind.
void JellyInk::onDestroy() { restoreStrength(); }

void JellyInk::update() {
    if (!_sim || !Graphics::renderingEnabled()) return;
    _sinceSplash += Time::deltaTime();
    if (_sleepAfter > 0 && !_sleeping && _sinceSplash > _sleepAfter && _sim->started()) {
        // The swirl has calmed: a fluid that only fades is not worth its passes every frame.
        _sim->setEnabled(false);
        _sleeping = true;
        _inkHidden = false;
        _inkShown = 1;
    }
    if (_sleeping) fadeAsleep();
    if (JellyRacer* racer = _racer.get()) {
        // The shape the body is heading for: the nearer of the current pair.
        float index = racer->currentStateIndex();
        JellyState shape = index - std::floor(index) < 0.5f ? racer->currentJellyState1() : racer->currentJellyState2();
        if (_hasShape && shape != _lastShape) splash(colorOf(shape), _morphScale, _morphSpeed);
        _lastShape = shape;
        _hasShape = true;
        if (racer->crashCount() > _lastCrashes) {
            splash(_crashColor, _crashScale, _crashSpeed);
            splash(colorOf(shape), _morphScale, _crashSpeed);
        }
        _lastCrashes = racer->crashCount();
        return;
    }
    if (_paintInterval <= 0) return;
    _paintTimer += Time::deltaTime();
    while (_paintTimer >= _paintInterval) {
        _paintTimer -= _paintInterval;
        int n = std::max<int>(1, int(_shapeColors.size()));
        splash(colorOf(JellyState(_random.range(0, n))), _morphScale, _morphSpeed);
    }
}
