// The skins screen, reached from the menu: the coins the player has, and a card
// for every skin of the designer's table (its colour on a jelly drop, its name
// and material, its price or that it is owned or worn). Tapping an owned skin
// wears it; tapping one for sale buys it when the coins reach its price, and
// otherwise says so ("NOT ENOUGH COINS", the card shakes, its price turns red).
// The menu's jelly wears the choice at once (JellySkinWearer).
#pragma once
#include "framework/audio/basic_audio_so.h"
#include "framework/data/data_so.h"
#include "framework/ui/popup.h"
#include "game/shop/jelly_skins.h"
#include "platform/assets/document.h"
#include "platform/audio/audio_source.h"
#include "platform/math/color.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include <memory>
#include <vector>

class UISkinCard : public rt::Behaviour {
public:
    enum class State { Worn, Owned, ForSale };

    int skinId() const { return skinId_; }
    State state() const { return state_; }
    rt::Text* priceText() const { return _price.get(); }
    rt::Button* button() const { return _button.get(); }

    // Shows the skin; the price is red when the player cannot afford it.
    void present(const JellySkin& skin, State state, bool affordable);
    // A short side-to-side shake (a purchase refused).
    void shake();
    // A quick swell and settle (a purchase made).
    void pop();
    void update() override;

    // Designer data (the card template).
    rt::Ref<rt::Image> _swatch;
    rt::Ref<rt::Image> _frame;  // under the card's face: its edge shows in the worn colour
    rt::Ref<rt::Image> _coin;   // beside a price
    rt::Ref<rt::Text> _name;
    rt::Ref<rt::Text> _material;
    rt::Ref<rt::Text> _price;
    rt::Ref<rt::Button> _button;
    rt::Color _priceColor{0.2f, 0.22f, 0.45f, 1};
    rt::Color _tooDearColor{0.86f, 0.16f, 0.22f, 1};
    rt::Color _ownedColor{0.2f, 0.6f, 0.34f, 1};
    float _priceShift = 20;  // the price's move to the right, beside the coin
    rt::Color _wornColor{0.2f, 0.72f, 0.36f, 1};
    rt::Color _plainColor{0.93f, 0.94f, 1, 1};

    FIELDS(_swatch, _frame, _coin, _name, _material, _price, _button, _priceColor, _tooDearColor, _ownedColor, _priceShift,
           _wornColor, _plainColor)

private:
    int skinId_ = -1;
    State state_ = State::ForSale;
    float shake_ = 0;  // seconds of shaking left
    rt::Vector2 rest_;
};

class UISkinsScreen : public TolvarLib::Popup {
public:
    const std::vector<rt::Ref<UISkinCard>>& cards() const { return cards_; }
    UISkinCard* card(int skinId) const;
    rt::Text* coinsText() const { return _coinsText.get(); }
    rt::Text* messageText() const { return _message.get(); }

    // Tapping a card: wear it, buy it, or say why not.
    SkinShop::Result choose(int skinId);

    // Builds the cards (once) and starts hidden.
    void Initialize() override;
    void awake() override;
    void OnShowing(std::any inData) override;
    void update() override;

    // Designer data.
    std::shared_ptr<JellySkins> _skins;
    std::shared_ptr<SkinsSO> _skinsSO;
    std::shared_ptr<DataSO> _dataSO;
    std::shared_ptr<rt::Template> _cardTemplate;
    rt::Ref<rt::RectTransform> _grid;  // the cards' parent, filled row by row from the top
    int _columns = 3;
    rt::Vector2 _cardSize{290, 360};
    rt::Vector2 _cardGap{26, 30};
    rt::Ref<rt::Text> _coinsText;
    rt::Ref<rt::Text> _message;
    float _messageSeconds = 2.2f;
    rt::Ref<rt::AudioSource> _audioSource;
    std::shared_ptr<TolvarLib::BasicAudioSO> _buySound;
    std::shared_ptr<TolvarLib::BasicAudioSO> _refuseSound;
    std::shared_ptr<TolvarLib::BasicAudioSO> _wearSound;

    FIELDS_BASE(TolvarLib::Popup, _skins, _skinsSO, _dataSO, _cardTemplate, _grid, _columns, _cardSize, _cardGap, _coinsText,
                _message, _messageSeconds, _audioSource, _buySound, _refuseSound, _wearSound)

private:
    void buildCards();
    void refresh();
    void say(const std::string& text);
    void play(const std::shared_ptr<TolvarLib::BasicAudioSO>& sound);
    bool ready() const { return _skins && _skinsSO && _dataSO && tableOk_; }

    std::vector<rt::Ref<UISkinCard>> cards_;
    bool built_ = false;
    bool tableOk_ = false;
    float messageLeft_ = 0;
};

// The menu's skins button: opens the scene's skins screen (a template of its own).
class UISkinsButton : public rt::Behaviour {
public:
    void onSkinsPressed();
};

// Shows the coins the player has, abbreviated ("1.2K"), kept up to date.
class UICoinsLabel : public rt::Behaviour {
public:
    void update() override;
    std::shared_ptr<DataSO> _dataSO;
    rt::Ref<rt::Text> _label;
    FIELDS(_dataSO, _label)

private:
    int shown_ = -1;
};
