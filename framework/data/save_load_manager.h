// The legacy single-file progress store: dataPath() + "/save.dat", one
// SaveGameData in MS-NRBF. Loads (or creates) the file when created, follows
// the progress and volume events, and writes the whole record after most
// changes. Writes replace the file atomically (durable write), so a crash
// mid-save leaves the old record or the new one, never a torn mix.
//
// A file that cannot be read fails the load with the reader's error: no
// record is loaded, no event is sent, and the file is copied beside itself
// as "save.dat.damaged" before any later save can replace it.
#pragma once
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/data/save_game_data.h"
#include <string>

namespace TolvarLib {

class SaveLoadManager : public SingletonDontDestroy<SaveLoadManager> {
public:
    int getCurrentLevel() const { return _saveData.currentLevel; }
    float getGold() const { return _saveData.goldCount; }
    float getMaxScore() const { return _saveData.maxScore; }
    float getMasterVolume() const { return static_cast<float>(_saveData.masterVolume); }
    float getMusicVolume() const { return static_cast<float>(_saveData.musicVolume); }
    float getEffectsVolume() const { return static_cast<float>(_saveData.effectsVolume); }
    TextList& getCollection();
    const std::optional<std::string>& getSelectedSkin() const { return _saveData.selectedSkin; }

    void addCollection(const std::string& itemName);
    void setSelectedSkin(const std::string& skinName);
    void forceSetLevel(int level);
    void resetSave();
    void saveToFile();
    // Throws SaveFormatError (or StorageError) when the file cannot be read.
    void loadFile();

    const SaveGameData& data() const { return _saveData; }
    static std::string path();
    // The file format on its own, for tools: a damaged file is a SaveFormatError naming the path.
    static SaveGameData readFile(const std::string& file);
    static void writeFile(const std::string& file, const SaveGameData& data);

    // Its creation step replaces the singleton's registration: listeners, then the load.
    void awake() override;
    void onDestroy() override;

private:
    void onLevelComplete(rt::Object*, const Event<int>& e);
    void onLevelFailed(rt::Object*, const Event<int>& e);
    void onGoldGained(rt::Object*, const Event<int>& e);
    void onMasterVolume(rt::Object*, const Event<int>& e);
    void onEffectsVolume(rt::Object*, const Event<int>& e);
    void onMusicVolume(rt::Object*, const Event<int>& e);
    void listen(bool on);

    SaveGameData _saveData;
    bool listening_ = false;
};

} // namespace TolvarLib
