// Shows designer-listed popups by text id and keeps the open ones in order;
// the device's back button closes the newest one when it allows it.
#pragma once
#include "framework/core/singleton.h"
#include "framework/ui/popup.h"
#include <string>
#include <vector>

namespace TolvarLib {

struct PopupInfo : rt::Serializable {
    std::string popupId;
    rt::Ref<Popup> popup;

    FIELDS_AS("_popupId, _popup", popupId, popup)
};

class PopupManager : public BaseSingleton<PopupManager> {
public:
    void Show(const std::string& id) { Show(id, {}, nullptr); }
    void Show(const std::string& id, std::any inData) { Show(id, std::move(inData), nullptr); }
    void Show(const std::string& id, std::any inData, PopupClosed popupClosed);
    void CloseActivePopup();
    void OnPopupHiding(Popup& popup);

    std::vector<PopupInfo>& infos() { return popupInfos; }
    const std::vector<rt::Ref<Popup>>& active() const { return activePopups; }

    // Every listed popup starts hidden.
    void awake() override;
    // The back key closes the newest popup.
    void update() override;

    FIELDS_AS("_popupInfos", popupInfos)

private:
    std::vector<PopupInfo> popupInfos;
    std::vector<rt::Ref<Popup>> activePopups;
};

} // namespace TolvarLib
