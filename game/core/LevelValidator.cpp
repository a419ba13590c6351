#include "game/core/LevelValidator.h"

#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelsManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace Brindlemoss::Casual::SDK
{

namespace
{

// The pace of a level in units a second, at the speed multiplier the game plays every level with.
constexpr float PLAYED_SPEED_MULTIPLIER = 1.2f;
// A target that asks for nearly every cube of a chapter is won only by a perfect run.
constexpr float MOST_OF_A_CHAPTER = 0.95f;
// A hard stretch: at least this many walls, each close behind the one before.
constexpr int HARD_STRETCH_WALLS = 3;
constexpr float HARD_STRETCH_SPACING = 12.0f;
// How far before a hard stretch its checkpoint may lie, units.
constexpr float CHECKPOINT_BEFORE_HARD_STRETCH = 20.0f;
// The ball's radius at its normal size and the steering range a level starts with (a limits piece may narrow it).
constexpr float BALL_RADIUS = 0.3f;
constexpr float STEERING_EDGE = 0.85f;

// The reward zones of a gambling run template, in the order the ball meets them: (distance, coins of the tier).
// Nothing when the template does not parse.
std::optional<std::vector<std::pair<float, int>>> GamblingZones(const std::string& text)
{
    using Json = nlohmann::json;
    static const std::pair<const char*, int> TIERS[] = {{"Tier0", 0},  {"Tier1", 1},  {"Tier2", 5},   {"Tier3", 10},
                                                        {"Tier4", 20}, {"Tier5", 30}, {"Jackpot", 70}};
    Json root;
    try
    {
        root = Json::parse(text, nullptr, true, true);
    }
    catch (const Json::exception&)
    {
        return std::nullopt;
    }
    std::vector<std::pair<float, int>> zones;
    // The zones lie anywhere under the run; their distance is their own along the track plus their parents'.
    // The value of a key where it stands (an empty list where there is none): a run's objects are walked
    // without copying what lies under them.
    static const Json NONE = Json::array();
    const auto field = [](const Json& object, const char* key) -> const Json& {
        const auto it = object.find(key);
        return it == object.end() ? NONE : *it;
    };
    auto walk = [&](auto&& self, const Json& object, float z) -> void {
        if (!object.is_object())
        {
            return;
        }
        const Json& at = field(object, "position");
        const float here = z + (at.is_array() && at.size() == 3 && at[2].is_number() ? at[2].get<float>() : 0.0f);
        for (const Json& component : field(object, "components"))
        {
            if (component.is_object() && component.value("type", "") == "GamblingRewardTrigger")
            {
                const std::string reward = component.value("Reward", "Tier0");
                int coins = -1;
                for (const auto& [name, value] : TIERS)
                {
                    coins = reward == name ? value : coins;
                }
                zones.emplace_back(here, coins);
            }
        }
        for (const Json& child : field(object, "children"))
        {
            self(self, child, here);
        }
    };
    walk(walk, root, 0.0f);
    std::stable_sort(zones.begin(), zones.end());
    return zones;
}

// GamblingZones of a template text, parsed once per text: the levels of a set share a handful of runs, and a
// level is checked as it is first played. Keyed by the text itself, so a file that changed is parsed anew.
std::optional<std::vector<std::pair<float, int>>> KnownGamblingZones(const std::string& text)
{
    using Zones = std::optional<std::vector<std::pair<float, int>>>;
    constexpr size_t KEPT = 16;
    static std::mutex mutex;
    static std::vector<std::pair<std::string, Zones>> known;
    {
        std::lock_guard lock(mutex);
        for (const auto& [seen, zones] : known)
        {
            if (seen == text)
            {
                return zones;
            }
        }
    }
    Zones zones = GamblingZones(text);
    std::lock_guard lock(mutex);
    if (known.size() >= KEPT)
    {
        known.erase(known.begin());
    }
    known.emplace_back(text, zones);
    return zones;
}

// Cubes the gambling run sheds a second at the given rate, as it plays at 60 frames a second: a removal waits
// for whole frames, and a frame longer than the interval removes several at once.
float SheddingPerSecond(int rate)
{
    constexpr double FRAME = 1.0 / 60.0;
    const double interval = 1.0 / static_cast<double>(rate);
    if (FRAME > interval)
    {
        return static_cast<float>(std::nearbyint(FRAME / interval) / FRAME);
    }
    return static_cast<float>(1.0 / (std::ceil(interval / FRAME - 1e-9) * FRAME));
}

// The length of one physics step, in which the removal sends at most one group of cubes.
constexpr float PHYSICS_STEP_SECONDS = 0.02f;

bool HoldsCubes(const LevelPiece& piece)
{
    return piece.Type == "cubes" || piece.Type == "formation" || piece.Type == "locked" || piece.Type == "reveal" ||
           piece.Type == "hopping";
}

std::string Units(float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(z));
    return text;
}

// A chapter end's removal starts a little after the chapter end, empties the ball a group a physics step and goes
// on until the ball has held nothing for AfterLastSeconds: every cube that reaches the ball meanwhile flies off
// too, and keeps the removal going. A level that does this by accident sends the ball to its gate bare (the count
// shows the cubes, the ball holds none).
void CheckChapterRemovals(const LevelFile& level, const ChapterRemovalTiming& removal,
                          const std::function<void(std::string)>& problem, const std::function<void(std::string)>& note)
{
    const float pace = level.Speed * PLAYED_SPEED_MULTIPLIER;
    // The cube-holding pieces by where their first cube reaches the ball: (first, last, piece).
    std::vector<std::tuple<float, float, size_t>> cubes;
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        const LevelPiece& piece = level.Pieces[i];
        if (HoldsCubes(piece))
        {
            const float half = static_cast<float>(piece.Rows - 1) * piece.Spacing / 2.0f;
            cubes.emplace_back(piece.Z - half, piece.Z + half, i);
        }
    }
    std::sort(cubes.begin(), cubes.end());
    const std::vector<int> perChapter = level.CubesPerChapter();
    std::vector<std::pair<float, size_t>> ends;
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        if (level.Pieces[i].Type == "chapter")
        {
            ends.emplace_back(level.Pieces[i].Z, i);
        }
    }
    std::sort(ends.begin(), ends.end());
    for (size_t c = 0; c < ends.size(); ++c)
    {
        const auto [chapterZ, chapterPiece] = ends[c];
        const LevelPiece& chapter = level.Pieces[chapterPiece];
        const float start = chapterZ + pace * (removal.BeforeCopterSeconds + removal.BeforeMovingSeconds);
        // What the ball holds when the removal starts: its chapter's cubes and those caught since its end.
        int held = perChapter[c];
        for (const auto& [first, last, i] : cubes)
        {
            if (first >= chapterZ && first < start)
            {
                held += level.Pieces[i].Rows * level.Pieces[i].Columns;
            }
        }
        const int groups = (held + std::max(removal.CubesInGroup, 1) - 1) / std::max(removal.CubesInGroup, 1);
        const float emptying =
            static_cast<float>(groups) * std::max(removal.BetweenGroupsSeconds, PHYSICS_STEP_SECONDS);
        float end = start + pace * (emptying + removal.AfterLastSeconds);
        for (const auto& [first, last, i] : cubes)
        {
            if (last < chapterZ || first >= end)
            {
                continue;
            }
            const LevelPiece& piece = level.Pieces[i];
            const std::string which = "piece " + std::to_string(i) + " (" + piece.Type + ")";
            const std::string removalText =
                "the chapter end at z " + Units(chapterZ) + " (piece " + std::to_string(chapterPiece) + ")";
            if (chapter.Sweep)
            {
                note(which + ": its cubes fly off with the removal of " + removalText + ", as its 'sweep' says");
            }
            else
            {
                problem(which + " reaches the ball at z " + Units(std::max(first, chapterZ)) +
                        " while the removal of " + removalText + " still runs (until z " + Units(end) + ", " +
                        Units(removal.AfterLastSeconds) +
                        " s after the ball is empty): its cubes fly off too and the ball reaches the gate without "
                        "them (set \"sweep\" on the chapter end if that is meant)");
            }
            // A cube caught keeps the removal going.
            end = std::max(end, last + pace * removal.AfterLastSeconds);
        }
    }
}

} // namespace

std::vector<LevelProblem> ValidateLevel(const LevelFile& level, const std::vector<std::string>& knownVisuals,
                                        const std::string& bonusVisual, const ChapterRemovalTiming& removal,
                                        std::vector<LevelProblem>* notes)
{
    std::vector<LevelProblem> problems;
    auto problem = [&](std::string what) {
        problems.push_back({level.Name, std::move(what)});
    };
    CheckChapterRemovals(level, removal, problem, [&](std::string what) {
        if (notes)
        {
            notes->push_back({level.Name, std::move(what)});
        }
    });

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
    if (level.Target > level.CubesMax)
    {
        problem("the cube target " + std::to_string(level.Target) + " is above the ball's most cubes (cubesMax " +
                std::to_string(level.CubesMax) + ")");
    }
    // The track carries the ball past the gate and through the finish at the level's speed; a run that long
    // is not a level a person would sit through, and the built-in player gives up on it.
    const float runSeconds = (level.Length + FINISH_LENGTH) / level.Speed;
    if (!(runSeconds <= MAX_RUN_SECONDS))
    {
        problem("the track takes " + std::to_string(static_cast<int>(runSeconds)) + " s to run (length " +
                std::to_string(static_cast<int>(level.Length)) + " at speed " + std::to_string(level.Speed) +
                "); at most " + std::to_string(static_cast<int>(MAX_RUN_SECONDS)) + " s");
    }
    const std::vector<int> chapters = level.CubesPerChapter();
    const int bestChapter = *std::max_element(chapters.begin(), chapters.end());
    if (chapters.size() > 1 && bestChapter < level.Target && cubes >= level.Target)
    {
        problem("no chapter holds the target of " + std::to_string(level.Target) + " cubes (the most is " +
                std::to_string(bestChapter) + "): the ball gives its cubes up at every chapter end");
    }
    if (chapters.size() > 1 ? bestChapter >= level.Target : cubes >= level.Target)
    {
        const int within = chapters.size() > 1 ? bestChapter : cubes;
        // (A target of one cube is the smallest there is, whatever the track holds.)
        if (level.Target > 1 && static_cast<float>(level.Target) > MOST_OF_A_CHAPTER * static_cast<float>(within))
        {
            problem("the target of " + std::to_string(level.Target) + " asks for more than 95 % of the " +
                    std::to_string(within) + " cubes the ball can carry to the gate: only a perfect run wins");
        }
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
        if (piece.Type == "reveal")
        {
            if (piece.Wall && piece.Lead <= REVEAL_WALL_LEAD)
            {
                problem(which + ": its switch lies behind its wall (lead " + std::to_string(piece.Lead) +
                        "): the ball meets the wall before the switch takes it away");
            }
            const float reachedAt = (piece.Z - piece.Lead) / (level.Speed * PLAYED_SPEED_MULTIPLIER);
            if (piece.Delayed && reachedAt < DELAYED_SWITCH_SECONDS)
            {
                problem(which + ": the ball reaches its delayed switch " + std::to_string(reachedAt) +
                        " s into the level, before it wakes at " + std::to_string(DELAYED_SWITCH_SECONDS) +
                        " s: its cubes never show");
            }
        }
        if (piece.Type == "zone" && piece.Z >= 0.0f && piece.Z - piece.Lead < 0.0f)
        {
            problem(which + ": its hide trigger lies before the start of the track (lead " +
                    std::to_string(piece.Lead) + "): the zone never clears away");
        }
        if (piece.Type == "hopping")
        {
            if (piece.Z >= 0.0f && HoppingPads(piece).back() < 0.0f)
            {
                problem(which + ": its farthest pad lies before the start of the track (z " +
                        std::to_string(HoppingPads(piece).back()) + ")");
            }
            // The track and the hop both run at the speed multiplier: a hop lasts HOP_SECONDS x speed units of track.
            const float hop = HOP_SECONDS * level.Speed;
            if (piece.Pads > 1 && piece.Every < hop)
            {
                problem(which + ": its pads lie " + std::to_string(piece.Every) + " apart, closer than the " +
                        std::to_string(hop) +
                        " units the ball rolls during a hop: a pad crossed mid-hop only quickens it");
            }
            // The ball passes a pad when its centre keeps further than half the pad and its own radius away.
            const float roundAbout = std::max(std::abs(-STEERING_EDGE - piece.X), std::abs(STEERING_EDGE - piece.X));
            if (roundAbout <= piece.Width / 2.0f + BALL_RADIUS)
            {
                problem(which + ": its pads (width " + std::to_string(piece.Width) +
                        ") leave no lane round them: its cubes always hop away");
            }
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
    // A revived level resumes with the ball in the middle of the track at its checkpoint: nothing that ends the
    // run may stand there, and a bonus level (no lose window) has no use for one.
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        const LevelPiece& checkpoint = level.Pieces[i];
        if (checkpoint.Type != "checkpoint")
        {
            continue;
        }
        const std::string which = "checkpoint " + std::to_string(i) + " (z " + std::to_string(checkpoint.Z) + ")";
        if (level.Bonus)
        {
            problem(which + " on a bonus level, which cannot be lost");
        }
        for (size_t j = 0; j < level.Pieces.size(); ++j)
        {
            const LevelPiece& piece = level.Pieces[j];
            const bool blocks =
                piece.Type == "wall" || piece.Type == "obstacle" || piece.Type == "end" || piece.Type == "jump";
            if (!blocks)
            {
                continue;
            }
            const float from = piece.Z;
            const float to = piece.Type == "jump" ? piece.Z + piece.Length : piece.Z;
            if (checkpoint.Z + CHECKPOINT_CLEARANCE > from && checkpoint.Z - CHECKPOINT_CLEARANCE < to)
            {
                problem(which + " is within " + std::to_string(static_cast<int>(CHECKPOINT_CLEARANCE)) +
                        " units of piece " + std::to_string(j) + " (" + piece.Type + ")");
            }
        }
    }
    // Finish zones stand apart, and a level revived at a checkpoint must not resume between a zone and the trigger
    // that clears it (the ball would roll into a zone that stays standing).
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        const LevelPiece& zone = level.Pieces[i];
        if (zone.Type != "zone")
        {
            continue;
        }
        const std::string which = "zone " + std::to_string(i) + " (z " + std::to_string(zone.Z) + ")";
        for (size_t j = 0; j < level.Pieces.size(); ++j)
        {
            const LevelPiece& other = level.Pieces[j];
            if (j > i && other.Type == "zone" && std::abs(other.Z - zone.Z) < ZONE_DEPTH)
            {
                problem(which + " overlaps zone " + std::to_string(j) + " (z " + std::to_string(other.Z) + ")");
            }
            if (other.Type == "checkpoint" && other.Z + CHECKPOINT_DEPTH / 2.0f > zone.Z - zone.Lead &&
                other.Z - CHECKPOINT_DEPTH / 2.0f < zone.Z + ZONE_DEPTH / 2.0f)
            {
                problem(which + ": checkpoint " + std::to_string(j) +
                        " stands between the zone and its hide trigger: a level revived there meets a zone that "
                        "never clears away");
            }
        }
    }
    const std::string chunk = "templates/gambling/Chunk_" + level.Preset + ".json";
    const auto chunkText = level.Bonus ? std::nullopt : Engine::Resources::LoadText(chunk);
    if (!level.Bonus && !chunkText)
    {
        problem("preset " + level.Preset + " has no gambling run (" + chunk + ")");
    }
    else if (!level.Bonus)
    {
        // The tier reached is the last zone entered, so the zones must rise along the run; and a ball carrying
        // every cube must come to a halt before the track runs out under it.
        const std::string base = "templates/gambling/ChunkBase.json";
        auto zones = KnownGamblingZones(*chunkText);
        if (zones && zones->empty())
        {
            if (auto baseText = Engine::Resources::LoadText(base))
            {
                zones = KnownGamblingZones(*baseText);
            }
        }
        if (!zones || zones->empty())
        {
            problem("the gambling run " + chunk + " has no reward zones to check");
        }
        else
        {
            for (size_t z = 1; z < zones->size(); ++z)
            {
                if ((*zones)[z].second <= (*zones)[z - 1].second)
                {
                    problem("the gambling run " + chunk + " has its reward zones out of order: a zone of " +
                            std::to_string((*zones)[z].second) + " coins lies beyond one of " +
                            std::to_string((*zones)[z - 1].second));
                    break;
                }
            }
        }
        const float pace = level.Speed * PLAYED_SPEED_MULTIPLIER;
        const int slowest = std::min(std::max(level.CpsSkilled - 5, 1), std::max(level.CpsRandom, 1));
        const float run = pace * static_cast<float>(cubes) / SheddingPerSecond(slowest) + pace / level.Slowing;
        if (run > FINISH_LENGTH - 2.0f)
        {
            problem("the gambling run outlasts the track: with all " + std::to_string(cubes) + " cubes it rolls " +
                    std::to_string(static_cast<int>(run)) + " units, the finish is " +
                    std::to_string(static_cast<int>(FINISH_LENGTH)) +
                    " long (raise 'cpsRandom' and 'cpsSkilled' or 'slowing')");
        }
    }
    // In a level that revives at checkpoints, a player who loses in a run of walls close together comes back just
    // before it, not at the start of the level.
    std::vector<float> walls;
    std::vector<float> checkpoints;
    for (const LevelPiece& piece : level.Pieces)
    {
        if (piece.Type == "wall")
        {
            walls.push_back(piece.Z);
        }
        else if (piece.Type == "checkpoint")
        {
            checkpoints.push_back(piece.Z);
        }
    }
    std::sort(walls.begin(), walls.end());
    for (size_t first = 0; !checkpoints.empty() && first < walls.size();)
    {
        size_t last = first;
        while (last + 1 < walls.size() && walls[last + 1] - walls[last] <= HARD_STRETCH_SPACING)
        {
            ++last;
        }
        const float from = walls[first];
        const bool covered = std::any_of(checkpoints.begin(), checkpoints.end(), [&](float z) {
            return z < from && z >= from - CHECKPOINT_BEFORE_HARD_STRETCH;
        });
        if (static_cast<int>(last - first + 1) >= HARD_STRETCH_WALLS && !covered)
        {
            problem("the hard stretch of " + std::to_string(last - first + 1) + " walls from z " +
                    std::to_string(from) + " to " + std::to_string(walls[last]) + " has no checkpoint in the " +
                    std::to_string(static_cast<int>(CHECKPOINT_BEFORE_HARD_STRETCH)) + " units before it");
        }
        first = last + 1;
    }
    if (!Engine::Resources::LoadText("templates/track/ChestSection.json"))
    {
        problem("the chest section template is missing");
    }
    return problems;
}

std::vector<LevelProblem> ValidateChapters(std::string_view text, const std::vector<std::string>& listed,
                                           int introLength, const std::string& bonusVisual)
{
    using Json = nlohmann::json;
    std::vector<LevelProblem> problems;
    auto problem = [&](std::string what) {
        problems.push_back({CHAPTERS_FILE, std::move(what)});
    };
    Json root;
    try
    {
        root = Json::parse(text.begin(), text.end());
    }
    catch (const Json::exception&)
    {
        problem("not valid JSON");
        return problems;
    }
    const Json* chapters = root.is_object() && root.contains("chapters") ? &root["chapters"] : nullptr;
    if (!chapters || !chapters->is_array() || chapters->empty())
    {
        problem("expected {\"chapters\": [...]} with at least one chapter");
        return problems;
    }
    const int levels = static_cast<int>(listed.size());
    int expectedFirst = 1;
    bool introClosed = introLength < 1;
    for (size_t i = 0; i < chapters->size(); ++i)
    {
        const Json& chapter = (*chapters)[i];
        const std::string which = "chapter " + std::to_string(i + 1);
        const bool whole = chapter.is_object() && chapter.value("name", Json()).is_string() &&
                           chapter.value("first", Json()).is_number_integer() &&
                           chapter.value("last", Json()).is_number_integer();
        if (!whole || chapter["name"].get<std::string>().empty())
        {
            problem(which + " needs a \"name\" and whole numbers \"first\" and \"last\"");
            return problems;
        }
        const std::string named = which + " (" + chapter["name"].get<std::string>() + ")";
        const int first = chapter["first"].get<int>();
        const int last = chapter["last"].get<int>();
        if (first != expectedFirst)
        {
            problem(named + " starts at level " + std::to_string(first) + ", not " + std::to_string(expectedFirst) +
                    ": the chapters follow one another from level 1");
            return problems;
        }
        if (last < first || last > levels)
        {
            problem(named + " ends at level " + std::to_string(last) + ", outside " + std::to_string(first) + ".." +
                    std::to_string(levels) + " (the catalogue lists " + std::to_string(levels) + " levels)");
            return problems;
        }
        if (i > 0 && LevelsManager::VisualToken(listed[static_cast<size_t>(last - 1)]) != bonusVisual)
        {
            problem(named + " ends at level " + std::to_string(last) + " (" + listed[static_cast<size_t>(last - 1)] +
                    "), not at a bonus level");
        }
        introClosed = introClosed || last == introLength;
        expectedFirst = last + 1;
    }
    if (expectedFirst != levels + 1)
    {
        problem("the chapters end at level " + std::to_string(expectedFirst - 1) + "; the catalogue lists " +
                std::to_string(levels));
    }
    if (!introClosed && introLength <= levels)
    {
        problem("no chapter ends at level " + std::to_string(introLength) +
                ", the end of the catalogue's introduction: the loop starts inside a chapter");
    }
    return problems;
}

std::vector<LevelProblem> ValidateAllLevels(const std::string& sceneName, std::vector<LevelProblem>* notes)
{
    std::vector<LevelProblem> problems;
    // The catalogue as the scene sets it up (its objects wake; nothing starts).
    std::vector<std::string> knownVisuals;
    std::vector<std::string> listed;
    std::string bonusVisual = "b";
    int introLength = 0;
    ChapterRemovalTiming removal;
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
        introLength = catalogue.IndexForStartLoop;
        if (const GameManager* game = GameManager::Instance())
        {
            removal.BeforeCopterSeconds = game->CubesDestroyDelayBeforeCopterSpawn;
            removal.BeforeMovingSeconds = game->CubesDestroyDelayBeforeStartMovingCubes;
            removal.BetweenGroupsSeconds = game->CubesDestroyDelayBetweenGroupActivation;
            removal.CubesInGroup = game->CubesDestroyCubesInGroup;
            removal.AfterLastSeconds = game->CubesDestroyDelayAfterLast;
        }
    }
    for (const std::string& name : listed)
    {
        if (!Engine::Resources::LoadText("levels/" + name + ".json"))
        {
            problems.push_back({name, "listed by the level catalogue but there is no levels/" + name + ".json"});
        }
    }
    if (const auto chapters = Engine::Resources::LoadText(CHAPTERS_FILE))
    {
        auto found = ValidateChapters(*chapters, listed, introLength, bonusVisual);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    else
    {
        problems.push_back({CHAPTERS_FILE, "missing: the reports group the levels by it"});
    }
    const auto folder = Engine::Resources::AssetsRoot() / "levels";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".json" && "levels/" + entry.path().filename().string() != CHAPTERS_FILE)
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
        auto found = ValidateLevel(*level, knownVisuals, bonusVisual, removal, notes);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

} // namespace Brindlemoss::Casual::SDK
