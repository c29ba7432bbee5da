/*
 * Validates the skin table, applies the shop's buying and wearing rules to it, and paints the worn
 * skin on the jelly's material. SkinShop changes the owned list, the worn id and the coins in
 * memory and then asks the Database to save. JellySkinWearer shares only the SkinsSO record with
 * the shop: it compares the worn id each frame and dresses the jelly again when it differs. The
 * rules rely on a table that has passed check, above all on its having a first skin to fall back
 * on.
 */
#include "game/shop/jelly_skins.h"

#include "framework/data/database.h"
#include "game/app/analytics.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/device/analytics_client.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include <algorithm>

RT_REGISTER_RECORD(JellySkins)
RT_REGISTER_RECORD(SkinsSO)
RT_REGISTER_COMPONENT(JellySkinWearer)

void JellySkins::check() const {
    const std::string shown = rt::Assets::displayPath(rt::Assets::resolve(assetPath() + ".json"));
    if (_skins.empty()) throw rt::DocumentError(shown + ": field '_skins': lists no skin");
    for (size_t i = 0; i < _materials.size(); ++i) {
        const JellySkinMaterial& m = _materials[i];
        const std::string at = shown + ": field '_materials[" + std::to_string(i) + "]";
        if (m._name.empty()) throw rt::DocumentError(at + "._name': is empty");
        // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
        if (!(m._opacity > 0 && m._opacity <= 1)) throw rt::DocumentError(at + "._opacity': " + std::to_string(m._opacity) + " is not above 0 and at most 1");
        // Looking only at earlier entries compares each pair once and reports the later duplicate.
        for (size_t j = 0; j < i; ++j)
            if (_materials[j]._name == m._name) throw rt::DocumentError(at + "._name': " + m._name + " is named twice");
    }
    for (size_t i = 0; i < _skins.size(); ++i) {
        const JellySkin& s = _skins[i];
        const std::string at = shown + ": field '_skins[" + std::to_string(i) + "]";
        if (s._id < 0) throw rt::DocumentError(at + "._id': " + std::to_string(s._id) + " is negative");
        if (s._name.empty()) throw rt::DocumentError(at + "._name': is empty");
        if (s._price < 0) throw rt::DocumentError(at + "._price': " + std::to_string(s._price) + " is negative");
        if (i == 0 && s._price != 0)
            throw rt::DocumentError(at + "._price': the first skin is the one a new player wears, so it is free, not " +
                                    std::to_string(s._price));
        if (!material(s._material)) throw rt::DocumentError(at + "._material': '" + s._material + "' is not in _materials");
        for (size_t j = 0; j < i; ++j)
            if (_skins[j]._id == s._id) throw rt::DocumentError(at + "._id': " + std::to_string(s._id) + " is " + _skins[j]._name + "'s too");
    }
}

// The pointer leads into _skins and is valid only while that vector is not changed.
const JellySkin* JellySkins::find(int id) const {
    for (const JellySkin& s : _skins)
        if (s._id == id) return &s;
    return nullptr;
}

const JellySkinMaterial* JellySkins::material(const std::string& name) const {
    for (const JellySkinMaterial& m : _materials)
        if (m._name == name) return &m;
    return nullptr;
}

// A skin whose material is unknown leaves the jelly as it was. Opacity comes from the material;
// the alpha of the skin's own colour is not used.
void JellySkins::dress(rt::Material& jelly, const JellySkin& skin) const {
    const JellySkinMaterial* m = material(skin._material);
    if (!m) return;
    const rt::Color c = skin._color;
    const float w = std::clamp(m->_rimWhiteness, 0.0f, 1.0f);
    jelly.setColor("_Color", {c.r, c.g, c.b, m->_opacity});
    // A rim colour with any alpha wins. Otherwise each channel moves towards 1 by w: a red of 0.2
    // with w = 0.7 becomes 0.2 + 0.8 * 0.7 = 0.76.
    const rt::Color rim = skin._rimColor.a > 0 ? skin._rimColor : rt::Color{c.r + (1 - c.r) * w, c.g + (1 - c.g) * w, c.b + (1 - c.b) * w, 1};
    jelly.setColor("_RimColor", {rim.r, rim.g, rim.b, 1});
    jelly.setColor("_SpecColor", m->_specColor);
    jelly.setFloat("_Glossiness", m->_glossiness);
    jelly.setFloat("_RimPower", m->_rimPower);
    jelly.setFloat("_InkStrength", m->_inkStrength);
}

std::shared_ptr<JellySkins> JellySkins::loadChecked(const std::string& path) {
    auto skins = rt::Assets::load<JellySkins>(path);
    skins->check();
    return skins;
}

// An id the table no longer has is not owned, even if it is still in the bought list.
bool SkinShop::owns(const JellySkins& skins, const SkinsSO& owned, int id) {
    const JellySkin* skin = skins.find(id);
    if (!skin) return false;
    return skin->_price == 0 || std::find(owned._owned.begin(), owned._owned.end(), id) != owned._owned.end();
}

// Needs a table with at least one skin, since the fallback takes the front entry.
const JellySkin& SkinShop::worn(const JellySkins& skins, const SkinsSO& owned) {
    const JellySkin* skin = skins.find(owned._worn);
    return skin && owns(skins, owned, skin->_id) ? *skin : skins._skins.front();
}

int SkinShop::shortfall(int id) const {
    const JellySkin* skin = skins_.find(id);
    if (!skin || owns(id)) return 0;
    // Negative coins count as none: a price of 300 leaves 180 missing with 120 coins, and 300 with
    // -50.
    return std::max(0, skin->_price - std::max(0, progress_.money));
}

// shortfall also returns 0 for unknown and owned skins, so both are ruled out before it is asked.
// Past that test the coins cover the price and the subtraction cannot go below zero.
SkinShop::Result SkinShop::buy(int id) {
    const JellySkin* skin = skins_.find(id);
    if (!skin) return Result::Unknown;
    if (owns(id)) return Result::AlreadyOwned;
    if (shortfall(id) > 0) return Result::NotEnoughCoins;
    progress_.money -= skin->_price;
    owned_._owned.push_back(id);
    owned_._worn = id;
    // The purchase stands without the analytics client (a scene started on its own).
    if (rt::AnalyticsClient::instance().isInitialized()) Analytics::buyItemAction(id);
    else rt::Log::warning("[SkinShop::buy] analytics client not started; Shop:Buy:Item_" + std::to_string(id) + " not sent");
    // Saved last, so the coins, the owned list and the worn id are all updated by then.
    save();
    return Result::Bought;
}

bool SkinShop::wear(int id) {
    if (!owns(id)) return false;
    owned_._worn = id;
    save();
    return true;
}

// Without a Database the change still holds in memory for this session; only the error is logged.
void SkinShop::save() {
    if (TolvarLib::Database* db = TolvarLib::Database::instance()) db->saveGame();
    else rt::Log::error("[SkinShop] No Database in the scene: the skins are not saved");
}

void JellySkinWearer::start() { dressNow(); }

void JellySkinWearer::update() {
    if (!broken_ && _skinsSO && _skinsSO->_worn != dressed_) dressNow();
}

void JellySkinWearer::dressNow() {
    rt::MeshRenderer* renderer = _renderer.get();
    if (!renderer || !_skins || !_skinsSO || broken_) return;
    try {
        _skins->check();
    } catch (const std::exception& e) {
        // The jelly keeps its own material.
        rt::Log::error(std::string("[JellySkinWearer] ") + e.what());
        // Stops update from checking the table and logging the same error every frame.
        broken_ = true;
        return;
    }
    std::shared_ptr<rt::Material> material = renderer->sharedMaterial();
    // dressed_ is left alone here, so update tries again next frame until the renderer has a
    // material.
    if (!material) return;
    const JellySkin& skin = SkinShop::worn(*_skins, *_skinsSO);
    _skins->dress(*material, skin);
    // Keeps the recorded id, not the id of the skin shown. If the record names a missing skin 7,
    // the first skin is worn, and storing 7 keeps update from dressing again every frame.
    dressed_ = _skinsSO->_worn;
}
