/*
 * Runs the skins screen, from building its cards to wearing, buying and the feedback for both.
 * Initialize makes the cards from the template, OnShowing refreshes them, and a tap goes to
 * choose, which lets SkinShop do the work and then refreshes every card, so what a card shows is
 * worked out anew from the table and the save. Messages and shakes are timed in update with
 * unscaled time. The menu's badge and coins label poll the same progress data each frame.
 */
#include "game/ui/ui_skins.h"

#include "framework/core/app_utility.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_actions.h"
#include <cmath>

RT_REGISTER_COMPONENT(UISkinCard)
RT_REGISTER_COMPONENT(UISkinsScreen)
RT_REGISTER_COMPONENT(UISkinsButton)
RT_REGISTER_COMPONENT(UICoinsLabel)
RT_UI_METHOD(UISkinsButton, onSkinsPressed)
RT_UI_METHOD(UISkinsScreen, onCloseClick)

namespace {
std::string coins(int amount) { return TolvarLib::AppUtility::AbbreviateNumber(float(amount), false); }

// Skips an unset reference and a text that already matches, so a refresh of all cards writes only
// the texts that differ.
void setText(const rt::Ref<rt::Text>& ref, const std::string& text) {
    if (rt::Text* t = ref.get(); t && t->text() != text) t->setText(text);
}
} // namespace

void UISkinCard::present(const JellySkin& skin, State state, bool affordable) {
    skinId_ = skin._id;
    state_ = state;
    if (rt::Image* swatch = _swatch.get()) swatch->setColor(skin._color);
    if (rt::Image* frame = _frame.get()) frame->setColor(state == State::Worn ? _wornColor : _plainColor);
    if (rt::Image* coin = _coin.get()) coin->gameObject().setActive(state == State::ForSale);
    setText(_name, TolvarLib::Localization::localized(skin._name));
    setText(_material, TolvarLib::Localization::localized(skin._material));
    rt::Text* price = _price.get();
    if (!price) return;
    // A price sits beside its coin (at the coin's left in right-to-left languages); a word alone is centred.
    const float shift = TolvarLib::Localization::rightToLeft() ? -_priceShift : _priceShift;
    // Only x changes; y stays as the template set it. With a shift of 20 a price stands at 20, or
    // at -20 in a right-to-left language, and OWNED or SELECTED at 0.
    if (auto* rect = price->getComponent<rt::RectTransform>())
        rect->setAnchoredPosition({state == State::ForSale ? shift : 0.0f, rect->anchoredPosition().y});
    switch (state) {
    case State::Worn:
        setText(_price, TolvarLib::Localization::localized("SELECTED"));
        price->setColor(_ownedColor);
        break;
    case State::Owned:
        setText(_price, TolvarLib::Localization::localized("OWNED"));
        price->setColor(_ownedColor);
        break;
    case State::ForSale:
        setText(_price, coins(skin._price));
        price->setColor(affordable ? _priceColor : _tooDearColor);
        break;
    }
}

void UISkinCard::shake() {
    auto* rect = getComponent<rt::RectTransform>();
    if (!rect) return;
    // The resting place is read only when no shake is running. A second refusal in mid-shake would
    // otherwise store a displaced position, and the card would settle there.
    if (shake_ <= 0) rest_ = rect->anchoredPosition();
    shake_ = 0.4f;
}

void UISkinCard::pop() {
    rt::Transform& t = transform();
    // Ends a scale tween left from an earlier pop, which would otherwise pull against the new one.
    rt::Tween::killAll(t);
    t.setLocalScale({1.18f, 1.18f, 1});
    rt::Tween::scale(t, 1.0f, 0.35f).setEase(rt::Ease::OutBack);
}

void UISkinCard::update() {
    if (shake_ <= 0) return;
    auto* rect = getComponent<rt::RectTransform>();
    // Held at 0 or above so that the last step has an offset of exactly 0 and puts the card back
    // on rest_; after that the early return leaves its position alone.
    shake_ = std::max(0.0f, shake_ - rt::Time::unscaledDeltaTime());
    if (!rect) return;
    // A damped wobble of about 5 swings.
    const float offset = shake_ > 0 ? 22.0f * (shake_ / 0.4f) * std::sin((0.4f - shake_) * 2 * float(M_PI) * 12.5f) : 0.0f;
    // The swing narrows with the time left: with 0.2 of the 0.4 seconds to go it reaches at most
    // 22 * 0.5 = 11 units to either side.
    rect->setAnchoredPosition({rest_.x + offset, rest_.y});
}

// Gives null when no live card shows the skin, so callers must check the result.
UISkinCard* UISkinsScreen::card(int skinId) const {
    for (const auto& c : cards_)
        if (UISkinCard* card = c.get(); card && card->skinId() == skinId) return card;
    return nullptr;
}

void UISkinsScreen::awake() { Initialize(); }

void UISkinsScreen::Initialize() {
    // awake calls this too, so built_ keeps a further call from adding a second set of cards.
    if (!built_) buildCards();
    Popup::Initialize();
}

void UISkinsScreen::buildCards() {
    // Set before the checks, so a build that fails is logged once and not tried again.
    built_ = true;
    if (!_skins || !_skinsSO || !_dataSO) {
        rt::Log::error("[UISkinsScreen] The skins table, the skins save or the progress is not set");
        return;
    }
    // A bad table is reported by an exception. tableOk_ then stays false, and ready() keeps
    // refresh and choose from using the table.
    try {
        _skins->check();
        tableOk_ = true;
    } catch (const std::exception& e) {
        rt::Log::error(std::string("[UISkinsScreen] ") + e.what());
        return;
    }
    rt::RectTransform* grid = _grid.get();
    if (!grid || !_cardTemplate) {
        rt::Log::error("[UISkinsScreen] No card template or grid to put the cards in");
        return;
    }
    // At least one column, because the row and column below are found by dividing by it.
    const int columns = std::max(1, _columns);
    const int count = int(_skins->_skins.size());
    for (int i = 0; i < count; ++i) {
        // With 3 columns and 8 skins, i = 7 gives row 2 and column 1, and that row holds min(3, 8
        // - 6) = 2 cards.
        const int row = i / columns, column = i % columns;
        // A last row that is not full is centred.
        const int inRow = std::min(columns, count - row * columns);
        auto& card = rt::instantiate<UISkinCard>(*_cardTemplate, &grid->transform());
        if (auto* rect = card.getComponent<rt::RectTransform>()) {
            // Anchored to the grid's top centre, so x is measured from the middle and y runs
            // downward as negative values.
            rect->setAnchors({0.5f, 1}, {0.5f, 1});
            rect->setSizeDelta(_cardSize);
            // Right-to-left languages read the cards from the right.
            const float place = (float(column) - float(inRow - 1) / 2) * (_cardSize.x + _cardGap.x);
            // For cards 290 wide with a gap of 26, a full row of 3 stands at -316, 0 and 316, and
            // a row of 2 at -158 and 158.
            const float x = TolvarLib::Localization::rightToLeft() ? -place : place;
            // For cards 360 high with a gap of 30, row 0 gets -180 and row 1 gets -(180 + 390) =
            // -570.
            const float y = -(_cardSize.y / 2 + float(row) * (_cardSize.y + _cardGap.y));
            rect->setAnchoredPosition({x, y});
        }
        const JellySkin& skin = _skins->_skins[size_t(i)];
        // The state here is provisional. The call matters for the skin id it stores, by which
        // card() and refresh find the card; refresh sets the real state when the screen is shown.
        card.present(skin, UISkinCard::State::ForSale, true);
        // The listener keeps the id by value, so a tap does not depend on a reference into the
        // table.
        const int id = skin._id;
        if (rt::Button* button = card.button()) button->onClick().addListener([this, id] { choose(id); });
        cards_.emplace_back(&card);
    }
}

void UISkinsScreen::OnShowing(std::any) {
    messageLeft_ = 0;
    if (rt::Text* m = _message.get()) m->gameObject().setActive(false);
    refresh();
}

void UISkinsScreen::refresh() {
    if (!ready()) return;
    setText(_coinsText, coins(_dataSO->money));
    SkinShop shop(*_skins, *_skinsSO, *_dataSO);
    const int worn = shop.worn()._id;
    for (const auto& c : cards_) {
        UISkinCard* card = c.get();
        if (!card) continue;
        const JellySkin* skin = _skins->find(card->skinId());
        if (!skin) continue;
        // Worn is tested first, since a skin that is both worn and owned must show as worn.
        const auto state = skin->_id == worn        ? UISkinCard::State::Worn
                           : shop.owns(skin->_id) ? UISkinCard::State::Owned
                                                  : UISkinCard::State::ForSale;
        card->present(*skin, state, shop.shortfall(skin->_id) == 0);
    }
}

// AlreadyOwned is returned both for a skin just put on and for one worn before the tap, which
// changes nothing and plays no sound. Results of buy other than Bought and NotEnoughCoins pass to
// the caller without feedback here.
SkinShop::Result UISkinsScreen::choose(int skinId) {
    if (!ready()) return SkinShop::Result::Unknown;
    SkinShop shop(*_skins, *_skinsSO, *_dataSO);
    SkinShop::Result result = SkinShop::Result::Unknown;
    if (shop.owns(skinId)) {
        result = SkinShop::Result::AlreadyOwned;
        if (shop.worn()._id != skinId) {
            shop.wear(skinId);
            play(_wearSound);
        }
    } else {
        result = shop.buy(skinId);
        if (result == SkinShop::Result::Bought) {
            play(_buySound);
            if (UISkinCard* c = card(skinId)) c->pop();
            // A refusal message still on screen would contradict the purchase, so it goes at once.
            messageLeft_ = 0;
            if (rt::Text* m = _message.get()) m->gameObject().setActive(false);
        } else if (result == SkinShop::Result::NotEnoughCoins) {
            play(_refuseSound);
            say(TolvarLib::Localization::localized("NOT ENOUGH COINS"));
            if (UISkinCard* c = card(skinId)) c->shake();
        }
    }
    // All cards are refreshed, not just the tapped one: the card worn before must lose its frame
    // colour, and a purchase can put other prices out of reach.
    refresh();
    return result;
}

void UISkinsScreen::say(const std::string& text) {
    rt::Text* m = _message.get();
    if (!m) return;
    m->setText(text);
    m->gameObject().setActive(true);
    // A repeated refusal starts the full time again.
    messageLeft_ = _messageSeconds;
}

void UISkinsScreen::play(const std::shared_ptr<TolvarLib::BasicAudioSO>& sound) {
    if (sound) sound->play(_audioSource.get());
}

void UISkinsScreen::update() {
    // The back key closes the screen as it closes the popups.
    if (rt::Input::getKeyDown(rt::KeyCode::Escape)) {
        Hide(true);
        return;
    }
    if (messageLeft_ <= 0) return;
    messageLeft_ -= rt::Time::unscaledDeltaTime();
    if (messageLeft_ <= 0)
        if (rt::Text* m = _message.get()) m->gameObject().setActive(false);
}

void UISkinsButton::onSkinsPressed() {
    auto screens = rt::findObjectsOfType<UISkinsScreen>(true);
    if (!screens.empty()) screens.front()->Show();
    else rt::Log::error("[UISkinsButton::onSkinsPressed] No skins screen is set");
}

bool UISkinsButton::canBuySomething(const JellySkins& skins, const SkinsSO& owned, const DataSO& progress) {
    // A price equal to the coins counts as within reach, and the search stops at the first skin
    // that qualifies.
    for (const JellySkin& skin : skins._skins)
        if (!SkinShop::owns(skins, owned, skin._id) && skin._price <= progress.money) return true;
    return false;
}

void UISkinsButton::update() {
    rt::GameObject* badge = _badge.get();
    if (!badge) return;
    const bool show = _skins && _skinsSO && _dataSO && canBuySomething(*_skins, *_skinsSO, *_dataSO);
    if (badge->activeSelf() != show) badge->setActive(show);
}

void UICoinsLabel::update() {
    // shown_ starts at -1, so a balance of 0 is also written on the first update.
    if (!_dataSO || _dataSO->money == shown_) return;
    shown_ = _dataSO->money;
    setText(_label, coins(shown_));
}
