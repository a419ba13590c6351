#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

struct LevelFile;

// What a designer must fix in a level before it ships.
struct LevelProblem
{
    std::string Level;
    std::string What;
};

// How a chapter end's removal runs (the main scene's GameManager tunables; their creation defaults here): the
// cubes on the ball leave in groups a while after the chapter end, and the removal goes on taking every cube that
// reaches the ball until the ball has been empty for AfterLastSeconds.
struct ChapterRemovalTiming
{
    float BeforeCopterSeconds = 0.7f;   // CubesDestroyDelayBeforeCopterSpawn
    float BeforeMovingSeconds = 0.2f;   // CubesDestroyDelayBeforeStartMovingCubes
    float BetweenGroupsSeconds = 0.01f; // CubesDestroyDelayBetweenGroupActivation
    int CubesInGroup = 10;              // CubesDestroyCubesInGroup
    float AfterLastSeconds = 2.0f;      // CubesDestroyDelayAfterLast
};

// Checks one level file: its name parses (a visual token after the first "_", known or the bonus token),
// its cubes can reach the target, its pieces lie on the track, its checkpoints stand on clear track (not on a bonus
// level), its finish zones clear away and hopping cubes can be caught, no cubes lie where a chapter end's removal
// would take them as they arrive, and its finish exists (the gambling run of its preset for a normal level, the
// chest for a bonus level). What the level means though it looks like a fault (cubes a chapter end sweeps away on
// purpose) goes to notes, when given.
std::vector<LevelProblem> ValidateLevel(const LevelFile& level, const std::vector<std::string>& knownVisuals,
                                        const std::string& bonusVisual = "b", const ChapterRemovalTiming& removal = {},
                                        std::vector<LevelProblem>* notes = nullptr);

// The file that groups the catalogue's levels into chapters, levels/chapters.json:
// {"chapters": [{"name": "Introduction", "first": 1, "last": 16}, ...]}, level numbers as a player first meets
// them (level n plays the catalogue's n-th template). The reports group their results by it.
inline constexpr const char* CHAPTERS_FILE = "levels/chapters.json";

// Checks the chapters file against the catalogue's list: the chapters follow one another from level 1 to the last
// level listed, each named, the loop starts at a chapter's first level (introLength, the catalogue's
// IndexForStartLoop, when above 0), and every chapter after the first ends at a bonus level.
std::vector<LevelProblem> ValidateChapters(std::string_view text, const std::vector<std::string>& listed,
                                           int introLength, const std::string& bonusVisual = "b");

// Parses and checks every level file in assets/levels/ against the level catalogue of the scene (its visuals
// and bonus token), that every level the catalogue lists has a file, and the chapters file. A file that does not
// parse is one problem.
std::vector<LevelProblem> ValidateAllLevels(const std::string& sceneName = "main_scene_182_easy",
                                            std::vector<LevelProblem>* notes = nullptr);

} // namespace Brindlemoss::Casual::SDK
