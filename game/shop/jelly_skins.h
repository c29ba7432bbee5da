// The jelly skins the shop sells. The designer's table ("data/skins/jelly_skins")
// lists the materials (how the jelly's surface looks: opacity, gloss, rim) and the
// skins (an id that is also the analytics item id, a name that is a localization
// key, a material, a colour and a price in coins). What the player bought and
// wears is a save record of its own (SkinsSO) beside the progress, so a save
// written before the shop existed loads unchanged.
#pragma once
#include "framework/data/base_scriptable_object.h"
#include "framework/data/data_so.h"
#include "platform/assets/asset_record.h"
#include "platform/math/color.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <memory>
#include <string>
#include <vector>

struct JellySkinMaterial : rt::Serializable {
    std::string _name;  // localization key, e.g. "GLASS"
    float _opacity = 0.82f;
    float _glossiness = 64;
    rt::Color _specColor{1, 1, 1, 1};
    float _rimPower = 2.5f;
    // The rim is the skin's colour mixed this far towards white (0: the colour, 1: white).
    float _rimWhiteness = 0.7f;
    float _inkStrength = 0.9f;
    FIELDS(_name, _opacity, _glossiness, _specColor, _rimPower, _rimWhiteness, _inkStrength)
};

struct JellySkin : rt::Serializable {
    int _id = 0;
    std::string _name;      // localization key, e.g. "LIME"
    std::string _material;  // a _materials entry's _name
    rt::Color _color{1, 1, 1, 1};
    rt::Color _rimColor{0, 0, 0, 0};  // the edge's own colour; clear: the material's mix of _color
    int _price = 0;                   // 0: every player has it
    FIELDS(_id, _name, _material, _color, _rimColor, _price)
};

class JellySkins : public rt::AssetRecord {
public:
    std::vector<JellySkinMaterial> _materials;
    std::vector<JellySkin> _skins;
    FIELDS(_materials, _skins)

    // Throws rt::DocumentError naming the file and field: at least one skin, the
    // first free (the one a new player wears); ids unique and not negative; names
    // set; prices not negative; each material named and known.
    void check() const;
    // The skin with that id, or null.
    const JellySkin* find(int id) const;
    const JellySkinMaterial* material(const std::string& name) const;
    // Puts the skin's colour and material on a jelly material (the shared one the
    // race and the menu draw the player with).
    void dress(rt::Material& jelly, const JellySkin& skin) const;

    // The shipped table, loaded and checked (throws as check() does).
    static std::shared_ptr<JellySkins> loadChecked(const std::string& path);
};

// What the player owns and wears. Free skins are owned without being listed.
class SkinsSO : public TolvarLib::BaseScriptableObject {
public:
    void reset() override {
        _owned.clear();
        _worn = 0;
    }
    std::vector<int> _owned;  // ids bought, in buying order
    int _worn = 0;            // the id worn; one the table no longer has wears the first skin
    FIELDS(_owned, _worn)
};

// The shop's rules over the table, the player's skins and the coins in DataSO.
class SkinShop {
public:
    enum class Result { Bought, AlreadyOwned, NotEnoughCoins, Unknown };

    SkinShop(const JellySkins& skins, SkinsSO& owned, DataSO& progress) : skins_(skins), owned_(owned), progress_(progress) {}

    bool owns(int id) const { return owns(skins_, owned_, id); }
    static bool owns(const JellySkins& skins, const SkinsSO& owned, int id);
    // The skin worn: the recorded one when the table has it and it is owned, else the first.
    const JellySkin& worn() const { return worn(skins_, owned_); }
    static const JellySkin& worn(const JellySkins& skins, const SkinsSO& owned);
    // Coins still missing for the skin (0 when affordable or owned).
    int shortfall(int id) const;
    // Takes the price from the coins, keeps the skin, wears it, sends the
    // "Shop:Buy:Item_<id>" design event and saves. Nothing changes unless Bought.
    Result buy(int id);
    // Wears an owned skin and saves; false (nothing changes) when not owned.
    bool wear(int id);

private:
    void save();
    const JellySkins& skins_;
    SkinsSO& owned_;
    DataSO& progress_;
};

// Dresses the renderer's shared jelly material in the worn skin when it starts
// and again whenever the worn skin changes (a purchase in the menu).
class JellySkinWearer : public rt::Behaviour {
public:
    void start() override;
    void update() override;

    // Designer data.
    rt::Ref<rt::MeshRenderer> _renderer;
    std::shared_ptr<JellySkins> _skins;
    std::shared_ptr<SkinsSO> _skinsSO;

    // The id last put on, -1 before.
    int dressedId() const { return dressed_; }

private:
    void dressNow();
    int dressed_ = -1;
    bool broken_ = false;

    FIELDS(_renderer, _skins, _skinsSO)
};
