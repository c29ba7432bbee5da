/*
 * Loads the display record and hands its three limits to the runtime in one call.
 */
#include "game/app/display_settings.h"
#include "platform/app/application.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(DisplaySettings)

void DisplaySettings::apply() {
    // Without a screen (--no-render) there is nothing to budget.
    if (!rt::currentBackend()) return;
    auto settings = rt::Assets::load<DisplaySettings>(kPath);
    // The pixel budget becomes a whole number here, dropping any fraction.
    rt::setDisplayBudget({.pixelBudget = static_cast<long long>(settings->_pixelBudget),
                          .frameBudgetMs = settings->_frameBudgetMs,
                          .minSceneScale = settings->_minSceneScale});
}
