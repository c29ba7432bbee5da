// The game's analytics vocabulary, sent to the analytics client:
// progression "Level_<n>" (start, complete, fail) and design "Shop:Buy:Item_<id>".
#pragma once
#include <string>

class Analytics {
public:
    static void progressLevelStart(int level);
    static void progressLevelComplete(int level);
    static void progressLevelFail(int level);
    static void buyItemAction(int itemID);

    static std::string levelName(int level) { return "Level_" + std::to_string(level); }
};
