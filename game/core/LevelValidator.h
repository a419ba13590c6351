#pragma once

#include <string>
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

// Checks one level file: its name parses (a visual token after the first "_", known or the bonus token),
// its cubes can reach the target, its pieces lie on the track, its checkpoints stand on clear track (not on a bonus
// level), its finish zones clear away and hopping cubes can be caught, and its finish exists (the gambling run of
// its preset for a normal level, the chest for a bonus level).
std::vector<LevelProblem> ValidateLevel(const LevelFile& level, const std::vector<std::string>& knownVisuals,
                                        const std::string& bonusVisual = "b");

// Parses and checks every level file in assets/levels/ against the level catalogue of the scene (its visuals
// and bonus token), and that every level the catalogue lists has a file. A file that does not parse is one
// problem.
std::vector<LevelProblem> ValidateAllLevels(const std::string& sceneName = "main_scene_182_easy");

} // namespace Brindlemoss::Casual::SDK
