// The scenes the application knows, as identifiers and as the names the
// scene loader finds them by.
#pragma once
#include <cstdint>

namespace TolvarLib {

enum class Scenes : std::int32_t { Menu = 0, Map = 1, Shop = 2, SocialStatus = 3, Game = 4 };

struct SceneNames {
    static constexpr const char* Menu = "MainMenuScene";
    static constexpr const char* Map = "MapScene";
    static constexpr const char* Game = "GameScene";
    static constexpr const char* Bonus = "BonusScene";
    static constexpr const char* Shop = "ShopScene";
    static constexpr const char* Social = "SocialStatusScene";
};

} // namespace TolvarLib
