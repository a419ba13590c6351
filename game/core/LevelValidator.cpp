#include "game/core/LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelsManager.h"

namespace Brindlemoss::Casual::SDK
{

std::vector<LevelProblem> ValidateLevel(const LevelFile& level, const std::vector<std::string>& knownVisuals,
                                        const std::string& bonusVisual)
{
    std::vector<LevelProblem> problems;
    auto problem = [&](std::string what) { problems.push_back({level.Name, std::move(what)}); };

    const std::string token = LevelsManager::VisualToken(level.Name);
    if (token.empty())
    {
        problem("the name has no visual token after the first \"_\"");
    }
    else if (token == bonusVisual)
    {
        if (!level.Bonus)
        {
            problem("named as a bonus level (\"_" + bonusVisual + "\") but \"bonus\" is not set");
        }
    }
    else if (std::find(knownVisuals.begin(), knownVisuals.end(), token) == knownVisuals.end())
    {
        problem("visual token '" + token + "' is not one of the catalogue's visuals");
    }
    if (level.Bonus && token != bonusVisual)
    {
        problem("a bonus level must be named with the bonus token \"_" + bonusVisual + "\"");
    }
    if (level.Target < 1)
    {
        problem("the cube target must be at least 1");
    }
    const int cubes = level.CubesOnTrack();
    if (cubes < level.Target)
    {
        problem("only " + std::to_string(cubes) + " cubes on the track for a target of " +
                std::to_string(level.Target));
    }
    const std::vector<int> chapters = level.CubesPerChapter();
    const int bestChapter = *std::max_element(chapters.begin(), chapters.end());
    if (chapters.size() > 1 && bestChapter < level.Target && cubes >= level.Target)
    {
        problem("no chapter holds the target of " + std::to_string(level.Target) + " cubes (the most is " +
                std::to_string(bestChapter) + "): the ball gives its cubes up at every chapter end");
    }
    int catapults = 0;
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        const LevelPiece& piece = level.Pieces[i];
        const std::string which = "piece " + std::to_string(i) + " (" + piece.Type + ")";
        if (piece.Type == "copter")
        {
            if (!CopterHasPath(piece))
            {
                problem(which + " has no path to fly: its paths are empty, all excluded, or 'path' is past the list");
            }
            for (const std::string& name : piece.Paths)
            {
                if (std::find(CopterPaths().begin(), CopterPaths().end(), name) == CopterPaths().end())
                {
                    problem(which + " names the path '" + name + "', which the copter's animation does not have");
                }
            }
        }
        // The landing and the end of a flight go to the level's one catapult.
        if (piece.Type == "catapult" && ++catapults == 2)
        {
            problem(which + " is a second catapult: a level holds one at most");
        }
        const float end = piece.Type == "jump" ? piece.Z + piece.Length : piece.Z;
        if (piece.Z < 0.0f || end > level.Length - 1.0f)
        {
            problem("piece " + std::to_string(i) + " (" + piece.Type + ") lies off the track (z " +
                    std::to_string(piece.Z) + ", the gate is at " + std::to_string(level.Length) + ")");
        }
        if (std::abs(piece.X) > 1.0f)
        {
            problem("piece " + std::to_string(i) + " (" + piece.Type + ") lies off the side of the track");
        }
    }
    const std::string chunk = "templates/gambling/Chunk_" + level.Preset + ".json";
    if (!level.Bonus && !Engine::Resources::LoadText(chunk))
    {
        problem("preset " + level.Preset + " has no gambling run (" + chunk + ")");
    }
    if (!Engine::Resources::LoadText("templates/track/ChestSection.json"))
    {
        problem("the chest section template is missing");
    }
    return problems;
}

std::vector<LevelProblem> ValidateAllLevels(const std::string& sceneName)
{
    std::vector<LevelProblem> problems;
    // The catalogue as the scene sets it up (its objects wake; nothing starts).
    std::vector<std::string> knownVisuals;
    std::vector<std::string> listed;
    std::string bonusVisual = "b";
    {
        Engine::Runtime world;
        if (!world.LoadSceneNow(sceneName) || !LevelsManager::Instance())
        {
            problems.push_back({sceneName, "the scene has no level catalogue to check against"});
            return problems;
        }
        const LevelsManager& catalogue = *LevelsManager::Instance();
        knownVisuals = catalogue.Visuals;
        bonusVisual = catalogue.BonusVisual;
        listed = catalogue._useResourcesLoading ? catalogue.Levels : catalogue.NonResourcesLevels;
    }
    for (const std::string& name : listed)
    {
        if (!Engine::Resources::LoadText("levels/" + name + ".json"))
        {
            problems.push_back({name, "listed by the level catalogue but there is no levels/" + name + ".json"});
        }
    }
    const auto folder = Engine::Resources::AssetsRoot() / "levels";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".json")
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        const std::string name = file.stem().string();
        auto text = Engine::Resources::LoadText("levels/" + name + ".json");
        std::string error;
        auto level = text ? ParseLevelFile(*text, name, error) : std::nullopt;
        if (!level)
        {
            problems.push_back({name, text ? error : "cannot be read"});
            continue;
        }
        auto found = ValidateLevel(*level, knownVisuals, bonusVisual);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

} // namespace Brindlemoss::Casual::SDK
