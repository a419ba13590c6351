/*
 * Turns the player's level number into a position in the active level list and builds the template
 * found there under the scene root. On the first pass the number maps straight to the list order.
 * Once the number goes past the end of the list, the opening levels are cut off the front, and
 * what remains repeats, in a shuffled order if that is switched on. The list itself is shortened,
 * so the positions, the shuffle and the recorded original count must change in step. A level that
 * fails validation or does not build gives way to the next in list order.
 */
#include "game/core/LevelsManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneFile.h"
#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelValidator.h"
#include "game/core/ListShuffler.h"
#include "game/core/SdkLogger.h"

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

// Registers the catalogue settings only. Loop and shuffle state such as _levelsLoopActive and
// _shuffle is worked out again from these and the level number.
void LevelsManager::Reflect(Engine::TypeBuilder<LevelsManager>& t)
{
    t.Field("_useResourcesLoading", &LevelsManager::_useResourcesLoading)
        .Field("Levels", &LevelsManager::Levels)
        .Field("NonResourcesLevels", &LevelsManager::NonResourcesLevels)
        .Field("IndexForStartLoop", &LevelsManager::IndexForStartLoop)
        .Field("UseShuffle", &LevelsManager::UseShuffle)
        .Field("BonusVisual", &LevelsManager::BonusVisual)
        .Field("Visuals", &LevelsManager::Visuals)
        .Field("PartLength", &LevelsManager::PartLength);
}

// Returns the text between the first and second "_", or up to the end when there is no second one:
// "12_red_easy" and "12_red" both give "red". A name without "_" gives an empty token.
std::string LevelsManager::VisualToken(const std::string& templateName)
{
    const size_t first = templateName.find('_');
    if (first == std::string::npos)
    {
        return {};
    }
    const size_t second = templateName.find('_', first + 1);
    return templateName.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// The index counts from the front of the list as it stands now, so the same index names another
// template once the loop has cut the list. An index out of range throws, and so does a negative
// one, because the cast makes it huge.
const std::string& LevelsManager::TemplateNameAt(int index) const
{
    return ActiveList().at(static_cast<size_t>(index));
}

Engine::GameObject* LevelsManager::LoadingLevel(bool next)
{
    (void)next; // the choice depends on the level number alone
    const int currentLevel = GameManager::Instance() ? GameManager::Instance()->CurrentLevel : 1;
    // Tested before SelectLevelIndex, whose one-time initialisation would otherwise record an
    // original count of zero and keep it.
    if (ActiveList().empty())
    {
        Engine::Log::Error("LevelsManager: the level list is empty; no level to play");
        return nullptr;
    }
    return InstantiateLevel(SelectLevelIndex(currentLevel));
}

int LevelsManager::SelectLevelIndex(int currentLevel)
{
    // A damaged store may hold a level below 1: such a player plays level 1's template.
    currentLevel = std::max(currentLevel, 1);
    InitializeManager(currentLevel);
    int index = SelectCleanLevel(currentLevel);
    SdkLogger::Info(SdkLogger::Format("Level index: {0}", index));
    // The first level past the list, reached while playing. With 10 levels and IndexForStartLoop
    // 3, level 11 gives index 0 on the whole list; after the cut it is (11 - 10 - 1) % 7, still 0,
    // so the index stays valid and only needs mapping.
    if (index == 0 && currentLevel == _defaultLevelsCount + 1)
    {
        SdkLogger::Info("Is first loop");
        InitializeLoopAndShuffleIfCan(currentLevel);
        index = GetLevelIndexFromShuffle(index, currentLevel);
    }
    else if (IndexForStartLoop < 1 || !UseShuffle)
    {
        // Unmapped.
    }
    else
    {
        // Each later cycle gets a new order as it begins: in the example of 10 levels cut to 7,
        // that happens at levels 18, 25 and so on.
        if (index == 0 && currentLevel > _defaultLevelsCount)
        {
            Shuffle();
        }
        index = GetLevelIndexFromShuffle(index, currentLevel);
    }
    return index;
}

void LevelsManager::InitializeManager(int currentLevel)
{
    if (_wasInitialized)
    {
        return;
    }
    // Must be taken before the cut below. It stays the length of the full first pass, which
    // SelectCleanLevel subtracts once the loop runs.
    _defaultLevelsCount = static_cast<int>(ActiveList().size());
    // Covers a session that starts with the player already past the first pass; at or below it,
    // this call leaves the list whole.
    InitializeLoopAndShuffleIfCan(currentLevel);
    _wasInitialized = true;
}

int LevelsManager::SelectCleanLevel(int currentLevel) const
{
    const int count = static_cast<int>(ActiveList().size());
    if (count == 0)
    {
        return 0;
    }
    const int offset = _levelsLoopActive ? _defaultLevelsCount : 0;
    const int raw = (currentLevel - offset - 1) % count;
    // The remainder keeps the sign of the dividend, so a level number that drops back after the
    // cut would give a negative position. With an original count of 10 and 7 levels left, level 5
    // gives -6, which becomes 1.
    return raw < 0 ? raw + count : raw;
}

void LevelsManager::InitializeLoopAndShuffleIfCan(int currentLevel)
{
    if (IndexForStartLoop <= 0)
    {
        SdkLogger::Warning("Declined init loop and shuffle");
        return;
    }
    // The cut may happen only once, since a second one would remove levels that belong to the
    // loop.
    if (_levelsLoopActive || currentLevel <= _defaultLevelsCount)
    {
        return;
    }
    SdkLogger::Warning("Run init loop and shuffle");
    SdkLogger::Info("Activate loop");
    auto& list = ActiveList();
    const size_t cut = std::min(static_cast<size_t>(IndexForStartLoop), list.size());
    if (cut == list.size())
    {
        Engine::Log::Error("LevelsManager: IndexForStartLoop " + std::to_string(IndexForStartLoop) +
                           " leaves no level in the loop; the whole list keeps playing");
        return;
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(cut));
    _levelsLoopActive = true;
    if (UseShuffle)
    {
        // Positions recorded before the cut would be off by its length, so the groups are rebuilt
        // from the shortened list.
        _commonLevels.clear();
        _bonusLevels.clear();
        ParseLevels();
        Shuffle();
    }
}

void LevelsManager::ParseLevels()
{
    const auto& list = ActiveList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
    {
        const std::string token = VisualToken(list[static_cast<size_t>(i)]);
        if (token == BonusVisual)
        {
            _bonusLevels.push_back(i);
            continue;
        }
        auto it = std::find(Visuals.begin(), Visuals.end(), token);
        // A visual that is not in Visuals is stored as -1. LevelsShuffling never picks it, so one
        // such level is enough to keep the plain order.
        _commonLevels[i] = it == Visuals.end() ? -1 : static_cast<int>(it - Visuals.begin());
    }
}

void LevelsManager::Shuffle()
{
    SdkLogger::Info("Run shuffle levels");
    _shuffleWasInit = LevelsShuffling();
}

// Builds one block per bonus level: up to PartLength unused levels of each visual, the visuals in
// shuffled order, then the bonus. With PartLength 2 and three visuals, a full block is six levels
// and a bonus.
bool LevelsManager::LevelsShuffling()
{
    std::vector<int> sequence;
    ListShuffler::Shuffle(_bonusLevels);
    for (const int bonus : _bonusLevels)
    {
        std::vector<int> visuals(Visuals.size());
        for (size_t v = 0; v < visuals.size(); ++v)
        {
            visuals[v] = static_cast<int>(v);
        }
        ListShuffler::Shuffle(visuals);
        for (const int visual : visuals)
        {
            std::vector<int> candidates;
            for (const auto& [position, levelVisual] : _commonLevels)
            {
                if (levelVisual == visual && std::find(sequence.begin(), sequence.end(), position) == sequence.end())
                {
                    candidates.push_back(position);
                }
            }
            ListShuffler::Shuffle(candidates);
            const size_t take = std::min(candidates.size(), static_cast<size_t>(std::max(PartLength, 0)));
            sequence.insert(sequence.end(), candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take));
        }
        sequence.push_back(bonus);
    }
    _shuffle = std::move(sequence);
    // No position is added twice, so equal sizes mean that each level appears exactly once. If
    // levels are left over, or there is no bonus level to close a block, the result is false and
    // the unshuffled index is used.
    return _shuffle.size() == ActiveList().size();
}

int LevelsManager::GetLevelIndexFromShuffle(int index, int currentLevel)
{
    if (!_shuffleWasInit)
    {
        return index;
    }
    try
    {
        if (index < 0 || index >= static_cast<int>(_shuffle.size()))
        {
            // Caught just below, so a bad position is logged and the unmapped index is played
            // instead of ending the level load.
            throw std::out_of_range("cycle position " + std::to_string(index) + " outside a cycle of " +
                                    std::to_string(_shuffle.size()));
        }
        const int mapped = _shuffle[static_cast<size_t>(index)];
        SdkLogger::Info(SdkLogger::Format("MAPPED {0}->{1} CurrentLevel = {2}", index, mapped, currentLevel));
        return mapped;
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("GetMappedLevelIndex critical error", e);
        return index;
    }
}

Engine::GameObject* LevelsManager::SceneRoot()
{
    // Levels lie under the scene root that the catapult's flight moves, when the scene has one.
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    const Engine::Animator* root = mechanics ? mechanics->SceneRootAnimator.Get() : nullptr;
    return root ? &root->GetGameObject() : nullptr;
}

// The verdict is kept per name, so a level is read and validated once and its error logged once.
// Later changes to its file, Visuals or BonusVisual do not alter a stored verdict.
bool LevelsManager::LevelPlayable(const std::string& name)
{
    if (const auto known = _playable.find(name); known != _playable.end())
    {
        return known->second;
    }
    bool playable = true;
    // The shipped level files are held to the validator's rules; a level made another way (a designer's or a
    // test's source) and a template that is no level are the scene loader's to report.
    std::string error;
    const auto text = Engine::Resources::LoadFileText("levels/" + name + ".json");
    const auto level = text ? ParseLevelFileKept(*text, name, error) : std::nullopt;
    if (level)
    {
        const std::vector<LevelProblem> problems = ValidateLevel(*level, Visuals, BonusVisual);
        if (!problems.empty())
        {
            playable = false;
            Engine::Log::Error("LevelsManager: level '" + name + "' cannot be played: " + problems.front().What +
                               (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "") +
                               "; the next level plays instead");
        }
    }
    _playable.emplace(name, playable);
    return playable;
}

Engine::GameObject* LevelsManager::InstantiateLevel(int index)
{
    SdkLogger::Info(SdkLogger::Format("InstantiateLevel {0}", index));
    const auto& list = ActiveList();
    const int count = static_cast<int>(list.size());
    // A template that does not load is a content fault: the next one in the list plays instead.
    for (int tried = 0; tried < count; ++tried)
    {
        // Wraps past the end, so each position is tried once: from index 5 of 7 the order is 5, 6,
        // 0, 1 and so on. Substitutes follow the list order, not the shuffled one.
        const int at = (index + tried) % count;
        const std::string& name = list[static_cast<size_t>(at)];
        if (!LevelPlayable(name))
        {
            continue;
        }
        if (Engine::GameObject* level = Engine::Instantiate(name, SceneRoot()))
        {
            // The previous level is forgotten only after a different one has been built. Building
            // the same template again skips this, and a failed attempt leaves _lastBuilt as it
            // was.
            if (_lastBuilt != name)
            {
                if (!_lastBuilt.empty())
                {
                    ForgetBuiltLevel(_lastBuilt);
                }
                _lastBuilt = name;
            }
            return level;
        }
        Engine::Log::Error("LevelsManager: level template '" + name +
                           "' could not be built; trying the next one");
    }
    Engine::Log::Error("LevelsManager: no level template of the list could be built");
    return nullptr;
}

} // namespace Brindlemoss::Casual::SDK
