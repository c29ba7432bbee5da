/*
 * Passes one palette flag to the jelly projections found in the scene. Two event handlers,
 * registered while the component is enabled, supply it: the level event reads the flag from
 * Accessibility, the settings event carries it as payload.
 */
#include "game/app/color_blind_cues.h"
#include "framework/core/listener_helpers.h"
#include "game/jelly/jelly_projection.h"
#include "game/shared/accessibility.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"

using namespace TolvarLib;

RT_REGISTER_COMPONENT(ColorBlindCues)

void ColorBlindCues::apply(bool safe) {
    // Looked up anew on each call, so projections created since the last one are reached and no
    // stale list is kept.
    for (JellyProjection* projection : rt::Runtime::current().findObjectsOfType<JellyProjection>(true))
        projection->useSafePalette(safe);
}

void ColorBlindCues::onEnable() {
    addListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &ColorBlindCues::onLevelLoaded));
    addListener(*this, Events::SETTINGS_COLOR_BLIND_CHANGED, EventHandler<bool>(this, &ColorBlindCues::onChoiceChanged));
}

// Each removal repeats the event, payload type and method used in onEnable.
void ColorBlindCues::onDisable() {
    removeListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &ColorBlindCues::onLevelLoaded));
    removeListener(*this, Events::SETTINGS_COLOR_BLIND_CHANGED, EventHandler<bool>(this, &ColorBlindCues::onChoiceChanged));
}

void ColorBlindCues::onLevelLoaded(rt::Object*, const Event<int>&) { apply(Accessibility::colorBlindCues()); }

void ColorBlindCues::onChoiceChanged(rt::Object*, const Event<bool>& eventData) { apply(eventData.data()); }
