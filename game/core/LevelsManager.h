#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// The level catalogue: which level template plays for a level number, with an introduction played once
// and a loop after it whose cycles may be shuffled from bonus levels and visual themes.
class LevelsManager : public GenericMBSingletone<LevelsManager>
{
    ENGINE_COMPONENT("LevelsManager")
public:
    bool _useResourcesLoading = false;
    std::vector<std::string> Levels;
    std::vector<std::string> NonResourcesLevels;
    int IndexForStartLoop = 0;
    bool UseShuffle = false;
    std::string BonusVisual = "b";
    std::vector<std::string> Visuals;
    int PartLength = 3;

    static void Reflect(Engine::TypeBuilder<LevelsManager>& t);

    // A fresh copy of the template for GameManager's current level, created in the scene with no parent.
    Engine::GameObject* LoadingLevel(bool next);

    // The list position chosen for a level number (the template selection of LoadingLevel, without the copy).
    int SelectLevelIndex(int currentLevel);
    // The template name at a position of the active list.
    const std::string& TemplateNameAt(int index) const;
    int ActiveCount() const { return static_cast<int>(ActiveList().size()); }
    bool LoopActive() const { return _levelsLoopActive; }
    const std::vector<int>& CurrentCycle() const { return _shuffle; }
    bool CycleInUse() const { return _shuffleWasInit; }

    // The visual token of a template name: its second part split at "_"; empty when it has none.
    static std::string VisualToken(const std::string& templateName);

private:
    std::vector<std::string>& ActiveList() { return _useResourcesLoading ? Levels : NonResourcesLevels; }
    const std::vector<std::string>& ActiveList() const
    {
        return _useResourcesLoading ? Levels : NonResourcesLevels;
    }

    void InitializeManager(int currentLevel);
    int SelectCleanLevel(int currentLevel) const;
    void InitializeLoopAndShuffleIfCan(int currentLevel);
    void ParseLevels();
    void Shuffle();
    bool LevelsShuffling();
    int GetLevelIndexFromShuffle(int index, int currentLevel);
    Engine::GameObject* InstantiateLevel(int index);
    // True unless the level's file in assets/levels is one the level validator refuses (said once, with what it
    // found): a level that cannot be won, or that breaks the rules every shipped level keeps, is never played.
    bool LevelPlayable(const std::string& name);
    // Where levels are put: the scene root the catapult moves, or the top of the scene.
    static Engine::GameObject* SceneRoot();

    bool _wasInitialized = false;
    int _defaultLevelsCount = 0;
    bool _levelsLoopActive = false;
    std::map<int, int> _commonLevels;
    std::vector<int> _bonusLevels;
    std::vector<int> _shuffle;
    bool _shuffleWasInit = false;
    std::string _lastBuilt; // the template of the level built last: kept cached for a retry, the one before let go
    std::map<std::string, bool> _playable; // the validator's verdict by level, for this catalogue
};

} // namespace Brindlemoss::Casual::SDK
