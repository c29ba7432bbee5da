/*
 * Show finds a popup by a linear search of the designer list, opens it and appends it to the open
 * list. Removal comes from the popup itself: its OnHiding calls OnPopupHiding, whether a button,
 * the back key or code closed it.
 */
#include "framework/ui/popup_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::PopupManager, "PopupManager")

void PopupManager::awake() {
    activePopups.clear();
    for (PopupInfo& info : popupInfos)
        if (Popup* p = info.popup.get()) p->Initialize();
}

void PopupManager::Show(const std::string& id, std::any inData, PopupClosed popupClosed) {
    for (PopupInfo& info : popupInfos) {
        if (info.popupId != id) continue;
        Popup* popup = info.popup.get();
        // An entry with the right id but no popup ends the search, so a later entry with the same
        // id is not tried.
        if (!popup) break;
        popup->Show(std::move(inData), std::move(popupClosed));
        activePopups.emplace_back(popup);
        return;
    }
    rt::Log::error("[PopupController] Popup with id " + id + " does not exist");
}

void PopupManager::OnPopupHiding(Popup& popup) {
    for (size_t i = activePopups.size(); i-- > 0;) {
        if (activePopups[i].get() == &popup) {
            activePopups.erase(activePopups.begin() + long(i));
            return;
        }
    }
}

void PopupManager::CloseActivePopup() {
    if (activePopups.empty()) return;
    Popup* last = activePopups.back().get();
    // Nothing is erased here, because Hide leads back to OnPopupHiding. A newest popup that
    // refuses the back key also shields the older ones.
    if (last && last->CanAndroidBackClose()) last->Hide(true);
}

void PopupManager::update() {
    if (rt::Input::getKeyDown(rt::KeyCode::Escape)) CloseActivePopup();
}

} // namespace TolvarLib
