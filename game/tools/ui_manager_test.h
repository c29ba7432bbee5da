// The test screen: a set of hidden tools revealed by four fingers (the first
// touch leftmost, the second rightmost; any other order hides them) or by the
// back key, an on-screen log fed by the "Log" event, a start button that loads
// the next scene of the build list and one button per haptic feedback kind.
#pragma once
#include "framework/core/event.h"
#include "platform/assets/document.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include <memory>
#include <vector>

class UIManagerTest : public rt::Behaviour {
public:
    static constexpr const char* LOG_EVENT = "Log";

    void startGame();
    void hapticLow();
    void hapticMid();
    void hapticHigh();
    void hapticError();
    void hapticWarn();
    void hapticSuccess();
    // Writes the text to the log and adds a line for it under logWindow.
    void log(rt::Object* sender, const TolvarLib::Event<std::string>& e);

    const std::vector<rt::Ref<rt::Text>>& texts() const { return _texts; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void showHidden(bool show);

    std::vector<rt::Ref<rt::GameObject>> hiddenObjects;
    rt::Ref<rt::GameObject> logView, mainMenu, logWindow;
    std::shared_ptr<rt::Template> logTextPrefab;
    std::vector<rt::Ref<rt::Text>> _texts;
    bool listening_ = false;

    FIELDS_AS("_hiddenObjects, _logView, _mainMenu, _logWindow, _logTextPrefab",
              hiddenObjects, logView, mainMenu, logWindow, logTextPrefab)
};
