/*
 * Turns a level's JSON text into a LevelFile and builds from it the scene document and the
 * animation controller that the engine loads. ParseLevelFile checks keys, types and ranges,
 * BuildLevelDocument lays the pieces out as track objects, and BuildLevelTrackController moves the
 * whole level past the ball. RegisterLevelSource hooks both builders into the engine's resource
 * lookups, which read levels by name through a cache of the last parse. Objects refer to each
 * other by path text, so the names and the file-order numbers given while building must agree
 * between the methods. Call ForgetBuiltLevel to drop built results for a level.
 */
#include "game/core/LevelBuilder.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneAssets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

namespace Brindlemoss::Casual::SDK
{

using Json = nlohmann::json;

namespace
{

// The trigger volumes write the same 2.2 as a plain number, so a change of width has to be carried
// over to them.
constexpr float TRACK_WIDTH = 2.2f;
// The ground is lowered by half of this, which puts its upper face at height 0, the level from
// which the heights of the pieces are measured.
constexpr float GROUND_THICKNESS = 0.5f;
constexpr float CUBE_REST_HEIGHT = 0.06f;
// ParseLevelFile refuses a type that is not listed here. A new type also needs a branch in
// AddPiece, and an entry in HoldsCubes if it lays out cubes; "chapter" and "checkpoint" are dealt
// with outside AddPiece.
constexpr const char* KNOWN_PIECES[] = {"cubes",    "coins",  "key",     "wall",       "obstacle", "grow",   "double",
                                        "jump",     "limits", "end",     "formation",  "locked",   "reveal", "magnet",
                                        "catapult", "copter", "chapter", "checkpoint", "zone",     "hopping"};

// Pieces whose cubes count towards the target.
bool HoldsCubes(const LevelPiece& piece)
{
    // These are the types for which AddPiece calls AddCubeGrid. The cube limit in ParseLevelFile
    // and the chapter counts rest on this list, so a type left out would put cubes on the track
    // that nobody counts.
    return piece.Type == "cubes" || piece.Type == "formation" || piece.Type == "locked" || piece.Type == "reveal" ||
           piece.Type == "hopping";
}

// The colour of the track in each look: under the look's own light it sits between the light pieces (the yellow
// cubes, the pale obstacles, the walls' pale base) and the darkest skins, so that all of them stand out from it.
const char* TrackColour(const std::string& preset)
{
    static const std::pair<const char*, const char*> COLOURS[] = {
        {"Default", "#7a6a55"},  {"Preset_1", "#74604c"}, {"Preset_2", "#93654f"}, {"Preset_3", "#52607a"},
        {"Preset_4", "#a04f63"}, {"Preset_5", "#9a6a5e"}, {"Preset_6", "#8a4f45"}, {"Preset_7", "#55668f"},
    };
    for (const auto& [name, colour] : COLOURS)
    {
        if (preset == name)
        {
            return colour;
        }
    }
    // An unknown preset gets the colour of the first entry, so "Default" has to stay at the top.
    return COLOURS[0].second;
}

// Where a copter waits on its pad, ahead of its trigger.
constexpr float COPTER_PAD_AHEAD = 2.5f;

// A trigger volume across the track.
Json TriggerVolume(const std::string& name, float z, Json component)
{
    // The collider is the first component and the given one the second. Checkpoint and the reveal
    // branch of AddPiece change components[0] afterwards, so this order must hold.
    return Json{
        {"name", name},
        {"position", Json::array({0.0f, 0.3f, z})},
        {"components",
         Json::array({Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Json::array({2.2f, 0.6f, 0.4f})}},
                      std::move(component)})}};
}

// A grid of cubes named Cube<row>_<column>, centred on the group's origin; returns their names.
std::vector<std::string> AddCubeGrid(Json& group, const LevelPiece& piece, bool collidersOn)
{
    std::vector<std::string> names;
    // Each side is raised to 0 before multiplying: a negative product would turn into a huge size,
    // and two negative sides into a false positive one.
    names.reserve(static_cast<size_t>(std::max(piece.Rows, 0) * std::max(piece.Columns, 0)));
    Json* children = nullptr; // made with the first cube, as before
    const float width = static_cast<float>(piece.Columns - 1) * piece.Spacing;
    const float depth = static_cast<float>(piece.Rows - 1) * piece.Spacing;
    for (int r = 0; r < piece.Rows; ++r)
    {
        for (int c = 0; c < piece.Columns; ++c)
        {
            // Three columns with a spacing of 0.4 are 0.8 wide and stand at -0.4, 0 and 0.4. A
            // single column has width 0 and stands on the centre.
            const float cx = -width / 2.0f + static_cast<float>(c) * piece.Spacing;
            const float cz = -depth / 2.0f + static_cast<float>(r) * piece.Spacing;
            // The row comes first, then the column. The locked branch of AddPiece builds paths
            // from these names, so they must be unique within the group.
            std::string name = "Cube" + std::to_string(r) + "_" + std::to_string(c);
            // Levels hold hundreds of cubes: each entry is put together in place rather than from lists.
            Json cube(Json::value_t::object);
            auto& keys = cube.get_ref<Json::object_t&>();
            keys.emplace("template", "track/Cube");
            keys.emplace("name", name);
            Json position(Json::value_t::array);
            auto& xyz = position.get_ref<Json::array_t&>();
            xyz.reserve(3);
            xyz.emplace_back(cx);
            xyz.emplace_back(CUBE_REST_HEIGHT);
            xyz.emplace_back(cz);
            keys.emplace("position", std::move(position));
            // For locked cubes: the entry switches the collider off in this instance, and the
            // CollidersEnabler trigger switches it on later.
            if (!collidersOn)
            {
                keys.emplace("components", Json::array({Json{{"type", "BoxCollider"}, {"enabled", false}}}));
            }
            if (!children)
            {
                // The pointer stays valid through the loops because nothing else is added to the
                // group meanwhile.
                children = &group["children"];
            }
            children->push_back(std::move(cube));
            names.push_back(std::move(name));
        }
    }
    return names;
}

Json Vec(float x, float y, float z)
{
    return Json::array({x, y, z});
}

// A reference to a template with its own name and place. Callers add "scale" or "components"
// afterwards where a piece differs from its template.
Json Instance(const std::string& templateName, const std::string& name, Json position)
{
    return Json{{"template", templateName}, {"name", name}, {"position", std::move(position)}};
}

// The plain value of a key for an error line: never a whole list or object.
std::string Shown(const Json& j)
{
    if (j.is_array() || j.is_object())
    {
        return j.is_array() ? "a list" : "an object";
    }
    return Engine::ClipText(j.dump(), 40);
}

template <class T>
std::string Number(T value)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // to_string gives six decimals, so 0.5 arrives as "0.500000" and is cut to "0.5". The
        // point stops the cut, which turns "10.000000" into "10." and not "1"; the point itself is
        // removed next.
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
        {
            text.pop_back();
        }
        return text;
    }
    else
    {
        return std::to_string(value);
    }
}

// Reads `key` when present. Numbers must lie in lowest..highest: every count, size, speed and length a level
// holds ends up in an allocation or a duration, so a wild value is refused here, naming the key and value.
template <class T>
void Read(const Json& j, const char* key, T& out, const std::string& where, T lowest = T(), T highest = T())
{
    // A missing key leaves out untouched, so the value the caller put there beforehand serves as
    // the default.
    auto it = j.find(key);
    if (it == j.end())
    {
        return;
    }
    if constexpr (std::is_same_v<T, bool>)
    {
        // Numbers do not pass for booleans: 1 or 0 is refused.
        if (!it->is_boolean())
        {
            throw std::runtime_error(where + ": '" + key + "' must be true or false, got " + Shown(*it));
        }
        out = it->get<bool>();
    }
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
    {
        if (!it->is_array() || it->size() > static_cast<size_t>(MAX_LIST_ENTRIES) ||
            !std::all_of(it->begin(), it->end(), [](const Json& e) { return e.is_string(); }))
        {
            throw std::runtime_error(where + ": '" + key + "' must be a list of at most " +
                                     std::to_string(MAX_LIST_ENTRIES) + " texts, got " + Shown(*it));
        }
        // A given list replaces the default instead of extending it, and an empty list leaves it
        // empty.
        out.clear();
        for (const Json& e : *it)
        {
            out.push_back(Engine::ClipText(e.get<std::string>(), 64));
        }
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (!it->is_string())
        {
            throw std::runtime_error(where + ": '" + key + "' must be a text, got " + Shown(*it));
        }
        // A long text is clipped to 64 and not refused, unlike a number out of range.
        out = Engine::ClipText(it->get<std::string>(), 64);
    }
    else
    {
        // For an integer target a float without a fraction is accepted, so 12.0 reads as 12 while
        // 12.5 is refused.
        const bool whole = !std::is_integral_v<T> || it->is_number_integer() ||
                           (it->is_number_float() && it->get<double>() == std::floor(it->get<double>()));
        if (!it->is_number() || !whole)
        {
            throw std::runtime_error(where + ": '" + key + "' must be " +
                                     (std::is_integral_v<T> ? "a whole number" : "a number") + ", got " + Shown(*it));
        }
        // Compared as a double before the cast, because casting a number the target type cannot
        // hold would be undefined. The limits make the cast below valid.
        const double value = it->get<double>();
        // Written as a negated "inside" test so that a value that is not a number fails as well;
        // two "outside" comparisons would let it through.
        if (!(value >= static_cast<double>(lowest) && value <= static_cast<double>(highest)))
        {
            throw std::runtime_error(where + ": '" + key + "' " + Shown(*it) + " is out of range " + Number(lowest) +
                                     ".." + Number(highest));
        }
        out = static_cast<T>(value);
    }
}

// Where a formation's or a reveal's own trigger stands before its cubes, units.
float TriggerLead(const LevelPiece& piece)
{
    // The 6 for a formation has to equal the distance at which AddPiece places its
    // FormationTrigger, or Checkpoint would misjudge which triggers the ball has passed.
    return piece.Type == "formation" ? 6.0f : 8.0f;
}

// A checkpoint starts the formations and reveals whose cubes lie after it but whose own trigger the ball has
// already passed when a level resumes there.
Json Checkpoint(const LevelFile& level, const LevelPiece& checkpoint, const std::string& tag)
{
    const std::string trackPath = level.Name + "/Track/";
    Json formations = Json::array();
    Json reveals = Json::array();
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        const LevelPiece& piece = level.Pieces[i];
        if (piece.Type != "formation" && piece.Type != "reveal")
        {
            continue;
        }
        const float trigger = piece.Z - TriggerLead(piece);
        // Skips pieces whose cubes lie at or before the checkpoint, and those whose trigger still
        // lies ahead of its volume. A formation at 50 has its trigger at 44: a checkpoint at 46
        // lists it, while one at 52 does not, because the cubes are behind the ball by then.
        if (piece.Z <= checkpoint.Z || trigger > checkpoint.Z + CHECKPOINT_DEPTH / 2.0f)
        {
            continue;
        }
        // Pieces are numbered in file order (see BuildLevelTemplate).
        if (piece.Type == "formation")
        {
            // The index stands in for the serial number that AddPiece gives the piece, which works
            // because each piece uses up exactly one number. The text must match the trigger's
            // name there.
            formations.push_back(trackPath + "FormationTrigger" + std::to_string(i));
        }
        else
        {
            reveals.push_back(trackPath + "Reveal" + std::to_string(i));
        }
    }
    Json volume = TriggerVolume("Checkpoint" + tag, checkpoint.Z - level.Length,
                                Json{{"type", "ReviveCheckpointTrigger"},
                                     {"StartSectionCheckpoint", checkpoint.Section},
                                     {"AnimationTriggersToActivate", std::move(formations)},
                                     {"ObjectsEnableTriggersToActivate", std::move(reveals)}});
    // Replaces the size set by TriggerVolume with a taller and CHECKPOINT_DEPTH deep one. The test
    // above counts on that depth when it adds half of it to the checkpoint's place.
    volume["components"][0]["size"] = Json::array({2.2f, 1.2f, CHECKPOINT_DEPTH});
    return volume;
}

// A finish zone: posts, a band on the track and a bar across (red and low while locked, green and high once open),
// and ahead of it the trigger that clears it away. The zone's controller sits one level below the zone's object, so
// that its grandparent is the part of the level it belongs to (the track).
Json FinishZone(const LevelPiece& piece, float z, const std::string& path)
{
    auto block = [](const std::string& name, Json position, Json scale, const char* mesh, const char* colour) {
        return Json{{"name", name},
                    {"position", std::move(position)},
                    {"scale", std::move(scale)},
                    {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", mesh}, {"color", colour}}})}};
    };
    auto look = [&](const char* name, float barHeight, const char* colour) {
        return Json{
            {"name", name},
            {"children",
             Json::array(
                 {block("Band", Vec(0.0f, 0.012f, 0.0f), Vec(TRACK_WIDTH, 0.02f, ZONE_DEPTH), "pad", colour),
                  block("Bar", Vec(0.0f, barHeight, 0.0f), Vec(TRACK_WIDTH + 0.3f, 0.12f, 0.12f), "cube", colour)})}};
    };
    // The name "Body" is part of the paths in ZoneAnimator, in the hide trigger and in the
    // FinishZones list of BuildLevelDocument, so it cannot be changed here alone.
    Json body{{"name", "Body"},
              {"components",
               Json::array({Json{{"type", "Animator"}, {"controller", piece.Open ? "finish_zone_open" : "finish_zone"}},
                            Json{{"type", "FinishZoneController"}, {"ZoneAnimator", path + "/Body"}}})},
              {"children",
               Json::array({block("PostLeft", Vec(-1.2f, 0.85f, 0.0f), Vec(0.12f, 1.7f, 0.12f), "cube", "#f2cc8f"),
                            block("PostRight", Vec(1.2f, 0.85f, 0.0f), Vec(0.12f, 1.7f, 0.12f), "cube", "#f2cc8f"),
                            look("Lock", 1.2f, "#e63946"), look("Open", 1.75f, "#52b788")})}};
    // The trigger is a child of the zone, so its place is relative: with a Lead of 3 it stands 3
    // units before the zone, wherever that is on the track.
    Json hide =
        TriggerVolume("Hide", -piece.Lead, Json{{"type", "FinishZoneHideTrigger"}, {"Controller", path + "/Body"}});
    // The object's name is cut from the end of the path, so the two cannot drift apart:
    // "L1/Track/Zone4" gives "Zone4".
    const std::string name = path.substr(path.rfind('/') + 1);
    return Json{{"name", name},
                {"position", Vec(0.0f, 0.0f, z)},
                {"children", Json::array({std::move(body), std::move(hide)})}};
}

void AddPiece(Json& track, const LevelPiece& piece, float length, const std::string& levelName, int& serial)
{
    // With a length of 100, a piece at 30 in the file lands at -70 on the track.
    const float z = piece.Z - length; // the track runs from -length (start) to 0 (the gate's end)
    // Taken before the type is looked at, so that a chapter, which adds no object, and a copter
    // left out below still use up their number. Checkpoint and the zone list count pieces by index
    // and would name the wrong objects if one were skipped.
    const std::string tag = std::to_string(serial++);
    const std::string trackPath = levelName + "/Track/";
    if (piece.Type == "cubes")
    {
        Json group{{"name", "Cubes" + tag}, {"position", Vec(piece.X, 0.0f, z)}, {"children", Json::array()}};
        AddCubeGrid(group, piece, true);
        track["children"].push_back(std::move(group));
    }
    else if (piece.Type == "formation")
    {
        // Cubes that rise out of the track when the ball comes near.
        const std::string group = "Formation" + tag;
        // The Animator sits on the group and the trigger names the group by path, so the cubes
        // move together. The group is built aside and moved into the track once complete.
        Json cubes{{"name", group},
                   {"position", Vec(piece.X, 0.0f, z)},
                   {"components", Json::array({Json{{"type", "Animator"}, {"controller", "cube_formation"}}})},
                   {"children", Json::array()}};
        AddCubeGrid(cubes, piece, true);
        track["children"].push_back(std::move(cubes));
        track["children"].push_back(
            TriggerVolume("FormationTrigger" + tag, z - 6.0f,
                          Json{{"type", "AnimatedColletiblesTrigger"}, {"CollectibleAnimator", trackPath + group}}));
    }
    else if (piece.Type == "locked")
    {
        // Cubes that stay out of reach until the ball crosses the switch in front of them.
        const std::string group = "Locked" + tag;
        Json cubes{{"name", group}, {"position", Vec(piece.X, 0.0f, z)}, {"children", Json::array()}};
        Json colliders = Json::array();
        // The cubes are built with their colliders off, and the returned names become the full
        // paths that the switch turns on. A cube missing from this list would stay out of reach
        // for the whole level.
        for (const std::string& cube : AddCubeGrid(cubes, piece, false))
        {
            colliders.push_back(trackPath + group + "/" + cube);
        }
        track["children"].push_back(std::move(cubes));
        // The switch stands 4 units before the centre of the group, not before its first row, so a
        // deep group brings its front cubes closer to it.
        track["children"].push_back(
            TriggerVolume("Switch" + tag, z - 4.0f,
                          Json{{"type", "CollidersEnabler"}, {"CollidersForEnable", std::move(colliders)}}));
    }
    else if (piece.Type == "reveal")
    {
        // A hidden bonus group that shows up, and a wall in front of it that goes away, as the ball arrives.
        const std::string group = "Hidden" + tag;
        Json cubes{
            {"name", group}, {"active", false}, {"position", Vec(piece.X, 0.0f, z)}, {"children", Json::array()}};
        AddCubeGrid(cubes, piece, true);
        track["children"].push_back(std::move(cubes));
        // Stays empty when the piece has no wall; the trigger then shows the group and hides
        // nothing.
        Json disable = Json::array();
        if (piece.Wall)
        {
            const std::string wall = "RevealWall" + tag;
            // The wall stands REVEAL_WALL_LEAD before the hidden group, while the trigger stands
            // piece.Lead before it. For the wall to go before the ball arrives, Lead has to be the
            // larger of the two.
            Json barrier = Instance("track/SpikeWall", wall, Vec(piece.X, 0.0f, z - REVEAL_WALL_LEAD));
            barrier["scale"] = Vec(piece.Width, 1.0f, 1.0f);
            track["children"].push_back(std::move(barrier));
            disable.push_back(trackPath + wall);
        }
        Json trigger = TriggerVolume("Reveal" + tag, z - piece.Lead,
                                     Json{{"type", "ObjectsEnableHelper"},
                                          {"DelayedTriggerActivation", piece.Delayed},
                                          {"ObjectsForEnable", Json::array({trackPath + group})},
                                          {"ObjectsForDisable", std::move(disable)}});
        // Its own collider starts off: the helper switches it on when it starts.
        trigger["components"][0]["enabled"] = false;
        track["children"].push_back(std::move(trigger));
    }
    else if (piece.Type == "coins")
    {
        // The first coin lies at the piece's place and the others follow further along: with a
        // spacing of 1, three coins stand at z, z + 1 and z + 2. Unlike cubes they share one name,
        // so a path cannot tell them apart.
        for (int i = 0; i < piece.Count; ++i)
        {
            track["children"].push_back(Instance(piece.Big ? "track/BigCoin" : "track/Coin", "Coin" + tag,
                                                 Vec(piece.X, 0.25f, z + static_cast<float>(i) * piece.Spacing)));
        }
    }
    else if (piece.Type == "key")
    {
        track["children"].push_back(Instance("track/Key", "Key" + tag, Vec(piece.X, 0.3f, z)));
    }
    else if (piece.Type == "wall" || piece.Type == "obstacle")
    {
        Json wall = Instance(piece.Type == "wall" ? "track/SpikeWall" : "track/Obstacle",
                             (piece.Type == "wall" ? "Wall" : "Obstacle") + tag, Vec(piece.X, 0.0f, z));
        // Stretches across the track only; height and depth stay those of the template.
        wall["scale"] = Vec(piece.Width, 1.0f, 1.0f);
        track["children"].push_back(std::move(wall));
    }
    else if (piece.Type == "grow" || piece.Type == "double")
    {
        track["children"].push_back(
            Instance(piece.Type == "grow" ? "track/GrowPad" : "track/DoublePad", "Pad" + tag, Vec(piece.X, 0.01f, z)));
    }
    else if (piece.Type == "jump")
    {
        track["children"].push_back(Instance("track/JumpStart", "JumpStart" + tag, Vec(0.0f, 0.01f, z)));
        // Length is the distance from the start of the jump to its end, so a length of 0 puts both
        // on one spot.
        track["children"].push_back(Instance("track/JumpStop", "JumpStop" + tag, Vec(0.0f, 0.01f, z + piece.Length)));
    }
    else if (piece.Type == "limits")
    {
        Json trigger = Instance("track/LimitsTrigger", "Limits" + tag, Vec(0.0f, 0.3f, z));
        // Carries the piece's limits in the instance, since each such trigger has its own.
        trigger["components"] = Json::array({Json{{"type", "ChangeControlLimitsTrigger"},
                                                  {"ResetToDefault", piece.Reset},
                                                  {"LeftLimit", piece.Left},
                                                  {"RightLimit", piece.Right}}});
        track["children"].push_back(std::move(trigger));
    }
    else if (piece.Type == "end")
    {
        track["children"].push_back(Instance("track/EndTrigger", "End" + tag, Vec(0.0f, 0.3f, z)));
    }
    else if (piece.Type == "zone")
    {
        // The path is handed over whole because the zone's controller and hide trigger refer to
        // it, and its last part becomes the zone's name.
        track["children"].push_back(FinishZone(piece, z, trackPath + "Zone" + tag));
    }
    else if (piece.Type == "hopping")
    {
        // The cubes hop as a group; each pad before them plays the hop again.
        const std::string group = "Hopping" + tag;
        Json cubes{{"name", group},
                   {"position", Vec(piece.X, 0.0f, z)},
                   {"components", Json::array({Json{{"type", "Animator"}, {"controller", "cube_hop"}}})},
                   {"children", Json::array()}};
        AddCubeGrid(cubes, piece, true);
        track["children"].push_back(std::move(cubes));
        const std::vector<float> pads = HoppingPads(piece);
        // HoppingPads answers in file positions, so the track length is taken off here, as was
        // done for z above. The collider gets the piece's width directly while the visible mark
        // gets it as a scale; both use the same 0.4 depth, so what is seen matches what triggers.
        for (size_t k = 0; k < pads.size(); ++k)
        {
            track["children"].push_back(Json{
                {"name", "HopPad" + tag + "_" + std::to_string(k)},
                {"position", Vec(piece.X, 0.0f, pads[k] - length)},
                {"components", Json::array({Json{{"type", "BoxCollider"},
                                                 {"isTrigger", true},
                                                 {"size", Vec(piece.Width, 0.6f, 0.4f)},
                                                 {"center", Vec(0.0f, 0.3f, 0.0f)}},
                                            Json{{"type", "MultipleCollectibleTrigger"},
                                                 {"CollectibleAnimator", trackPath + group}}})},
                {"children",
                 Json::array(
                     {Json{{"name", "Mark"},
                           {"position", Vec(0.0f, 0.012f, 0.0f)},
                           {"scale", Vec(piece.Width, 0.02f, 0.4f)},
                           {"components",
                            Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "pad"}, {"color", "#ff9f1c"}}})}}})}});
        }
    }
    else if (piece.Type == "magnet")
    {
        Json magnet = Instance("track/Magnet", "Magnet" + tag, Vec(piece.X, 0.3f, z));
        // The piece's radius and seconds are written into the instance, and ParseLevelFile has
        // made sure that both are above 0.
        magnet["components"] = Json::array({Json{{"type", "CollectibleMagneticsComponent"},
                                                 {"magneticsRadius", piece.Radius},
                                                 {"magneticsTime", piece.Seconds}}});
        track["children"].push_back(std::move(magnet));
    }
    else if (piece.Type == "catapult")
    {
        track["children"].push_back(Instance("track/Catapult", "Catapult" + tag, Vec(0.0f, 0.0f, z)));
    }
    else if (piece.Type == "copter")
    {
        // Left out with an error in the log, but its number is already used, so the names of later
        // pieces do not shift.
        if (!CopterHasPath(piece))
        {
            // Reported by the validator; a level that ships one anyway loads without that copter.
            Engine::Log::Error("levels/" + levelName + ".json: the copter at z " + std::to_string(piece.Z) +
                               " has no path to fly; it is left out");
            return;
        }
        const std::string copter = "Copter" + tag;
        // The body is a child of the assembly standing at z, so it needs the pad's lead alone,
        // while the painted pad is a child of the track and needs z + COPTER_PAD_AHEAD. Both end
        // up on the same spot.
        Json body = Instance("track/CopterBody", "Body", Vec(piece.X, 0.25f, COPTER_PAD_AHEAD));
        // A negative Path asks for a random route; the specified index is then written as 0 to
        // keep it a valid number.
        Json controller{
            {"type", "CopterController"}, {"RandomPath", piece.Path < 0}, {"SpecifiedPath", std::max(piece.Path, 0)}};
        controller["PathesStateNames"] = piece.Paths;
        controller["PathesExcludedFromRandom"] = piece.Exclude;
        body["components"] = Json::array({std::move(controller)});
        // The assembly leaves with the copter; the stripe that marks its trigger and the pad it waits on stay
        // painted on the track.
        Json trigger{{"name", "Trigger"},
                     {"components",
                      Json::array({Json{{"type", "BoxCollider"},
                                        {"isTrigger", true},
                                        {"size", Vec(2.2f, 0.6f, 0.4f)},
                                        {"center", Vec(0.0f, 0.3f, 0.0f)}},
                                   Json{{"type", "CopterTrigger"}, {"Controller", trackPath + copter + "/Body"}}})}};
        auto paint = [](const std::string& name, Json position, Json scale, const char* colour) {
            return Json{
                {"name", name},
                {"position", std::move(position)},
                {"scale", std::move(scale)},
                {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "pad"}, {"color", colour}}})}};
        };
        track["children"].push_back(
            paint("CopterStripe" + tag, Vec(0.0f, 0.01f, z), Vec(2.2f, 0.02f, 0.3f), "#ffbe0b"));
        track["children"].push_back(
            paint("CopterPad" + tag, Vec(piece.X, 0.01f, z + COPTER_PAD_AHEAD), Vec(0.9f, 0.02f, 0.9f), "#8ecae6"));
        track["children"].push_back(Json{{"name", copter},
                                         {"position", Vec(0.0f, 0.0f, z)},
                                         {"children", Json::array({std::move(trigger), std::move(body)})}});
    }
    // A chapter end is an event of the track animation (see BuildLevelTrackController).
}

} // namespace

// Counts hidden and locked cubes too, since they are on the track from the start: a 3 by 4 group
// and a 2 by 5 group give 22.
int LevelFile::CubesOnTrack() const
{
    int cubes = 0;
    for (const LevelPiece& piece : Pieces)
    {
        if (HoldsCubes(piece))
        {
            cubes += piece.Rows * piece.Columns;
        }
    }
    return cubes;
}

// Splits the cube count at the chapter ends, so two ends give three entries. With ends at 40 and
// 90, a group at 20 counts for the first entry and one at 95 for the third. A group belongs wholly
// to the chapter its centre lies in, even when its rows reach across the end.
std::vector<int> LevelFile::CubesPerChapter() const
{
    std::vector<float> ends;
    for (const LevelPiece& piece : Pieces)
    {
        if (piece.Type == "chapter")
        {
            ends.push_back(piece.Z);
        }
    }
    // The file may list its chapters in any order, while upper_bound below needs them ascending.
    std::sort(ends.begin(), ends.end());
    std::vector<int> chapters(ends.size() + 1, 0);
    for (const LevelPiece& piece : Pieces)
    {
        if (HoldsCubes(piece))
        {
            // upper_bound passes over ends equal to the place, so a group exactly on an end at 40
            // belongs to the chapter that begins there.
            const size_t chapter =
                static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), piece.Z) - ends.begin());
            chapters[chapter] += piece.Rows * piece.Columns;
        }
    }
    return chapters;
}

// A specified path needs just an index inside the list; the exclusions matter for a random pick
// alone, which needs at least one name that is not excluded.
bool CopterHasPath(const LevelPiece& piece)
{
    const std::vector<std::string>& paths = piece.Paths;
    if (piece.Path >= 0)
    {
        return piece.Path < static_cast<int>(paths.size());
    }
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& name) {
        return std::find(piece.Exclude.begin(), piece.Exclude.end(), name) == piece.Exclude.end();
    });
}

// The distance between a piece and what triggers it when the file gives none. ParseLevelFile sets
// it for each type before it reads "lead"; the 8 reaches types that make no use of it, too.
float DefaultLead(const std::string& type)
{
    if (type == "zone")
    {
        return 3.0f;
    }
    return type == "hopping" ? 2.5f : 8.0f;
}

std::vector<float> HoppingPads(const LevelPiece& piece)
{
    std::vector<float> pads;
    for (int k = 0; k < piece.Pads; ++k)
    {
        // The first pad is the one nearest the cubes. A group at 50 with a lead of 2.5, 3 pads and
        // a step of 2 gets pads at 47.5, 45.5 and 43.5.
        pads.push_back(piece.Z - piece.Lead - static_cast<float>(k) * piece.Every);
    }
    return pads;
}

// Returns a level, or nullopt with the reason in error; the faults found here do not leave as
// exceptions. The checks run from the syntax over the level's own keys to each piece, and the
// first fault ends the reading.
std::optional<LevelFile> ParseLevelFile(std::string_view text, const std::string& name, std::string& error)
{
    const std::string file = "levels/" + name + ".json";
    Json root;
    // Done on the raw text, before a tree exists. Later steps such as NullNonFinite call
    // themselves once for each level of nesting, so the depth has to be bounded first.
    error = Engine::CheckJsonDepth(text, file);
    if (!error.empty())
    {
        return std::nullopt;
    }
    try
    {
        // The last two arguments keep parse errors as exceptions and allow comments in level
        // files.
        root = Json::parse(text.begin(), text.end(), nullptr, true, true);
    }
    catch (const Json::parse_error& e)
    {
        // The parser reports a byte offset; it is turned into a line and column so that the
        // message points into the file.
        const Engine::TextPosition at = Engine::PositionOfByte(text, e.byte);
        error = file + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) + ": not valid JSON";
        return std::nullopt;
    }
    catch (const Json::exception& e)
    {
        error = Engine::DescribeJsonError(file, e.what());
        return std::nullopt;
    }
    try
    {
        if (!root.is_object())
        {
            throw std::runtime_error(file + ": expected an object");
        }
        LevelFile level;
        level.Name = name;
        static const char* const KEYS[] = {"preset",   "target",     "bonus",     "length",  "speed",
                                           "cubesMax", "cpsSkilled", "cpsRandom", "slowing", "pieces"};
        // Catches misspelt keys, which Read would otherwise pass over without a word, leaving the
        // default in force. A new top-level key must be added to KEYS as well as read below.
        for (auto it = root.begin(); it != root.end(); ++it)
        {
            if (std::find(std::begin(KEYS), std::end(KEYS), it.key()) == std::end(KEYS))
            {
                throw std::runtime_error(file + ": unknown key '" + it.key() + "'");
            }
        }
        Read(root, "preset", level.Preset, file);
        Read(root, "target", level.Target, file, 0, MAX_CUBES);
        Read(root, "bonus", level.Bonus, file);
        Read(root, "length", level.Length, file, 1.0f, MAX_TRACK_LENGTH);
        // BuildLevelTrackController divides by the speed, so MIN_SPEED has to stay above 0.
        Read(root, "speed", level.Speed, file, MIN_SPEED, MAX_SPEED);
        Read(root, "cubesMax", level.CubesMax, file, 1, MAX_CUBES);
        Read(root, "cpsSkilled", level.CpsSkilled, file, 0, MAX_CUBES);
        Read(root, "cpsRandom", level.CpsRandom, file, 0, MAX_CUBES);
        Read(root, "slowing", level.Slowing, file, 0.0f, MAX_SPEED);
        // The run must shed at least a cube a second (the skilled rate drops by 5 as the run starts), and the
        // slowing must bring the track to a halt.
        if (level.CpsSkilled < 6 || level.CpsRandom < 1 || !(level.Slowing > 0.0f))
        {
            throw std::runtime_error(file + ": 'cpsSkilled' must be at least 6, 'cpsRandom' at least 1 and "
                                            "'slowing' above 0");
        }
        // Static because the reference below may be bound to it; a level without "pieces" is an
        // empty track and no fault.
        static const Json NO_PIECES = Json::array();
        const auto piecesIt = root.find("pieces");
        const Json& pieces = piecesIt == root.end() ? NO_PIECES : *piecesIt;
        if (!pieces.is_array())
        {
            throw std::runtime_error(file + ": 'pieces' must be a list");
        }
        if (pieces.size() > MAX_PIECES)
        {
            throw std::runtime_error(file + ": " + std::to_string(pieces.size()) + " pieces, at most " +
                                     std::to_string(MAX_PIECES));
        }
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const Json& p = pieces[i];
            const std::string where = file + ": piece " + std::to_string(i);
            // The order matters: looking up "type" in a constant object that lacks it is
            // undefined, so contains comes first.
            if (!p.is_object() || !p.contains("type") || !p["type"].is_string())
            {
                throw std::runtime_error(where + ": needs a \"type\"");
            }
            LevelPiece piece;
            piece.Type = p["type"].get<std::string>();
            if (std::find(std::begin(KNOWN_PIECES), std::end(KNOWN_PIECES), piece.Type) == std::end(KNOWN_PIECES))
            {
                throw std::runtime_error(where + ": unknown type '" + piece.Type + "'");
            }
            // Places may lie off the track (the validator says so); they only need to be numbers a float holds.
            Read(p, "z", piece.Z, where, -MAX_TRACK_LENGTH, 2.0f * MAX_TRACK_LENGTH);
            Read(p, "x", piece.X, where, -MAX_ACROSS, MAX_ACROSS);
            // At least one row and one column, so a piece that holds cubes adds at least one to
            // the count.
            Read(p, "rows", piece.Rows, where, 1, MAX_GRID_SIDE);
            Read(p, "columns", piece.Columns, where, 1, MAX_GRID_SIDE);
            Read(p, "count", piece.Count, where, 1, MAX_COINS_IN_LINE);
            Read(p, "spacing", piece.Spacing, where, 0.0f, MAX_SPACING);
            Read(p, "width", piece.Width, where, 0.0f, MAX_ACROSS);
            Read(p, "length", piece.Length, where, 0.0f, MAX_TRACK_LENGTH);
            Read(p, "left", piece.Left, where, -MAX_ACROSS, MAX_ACROSS);
            Read(p, "right", piece.Right, where, -MAX_ACROSS, MAX_ACROSS);
            Read(p, "reset", piece.Reset, where);
            Read(p, "big", piece.Big, where);
            Read(p, "wall", piece.Wall, where);
            // Set ahead of the read because the default depends on the type, which a member
            // initialiser in LevelPiece could not know.
            piece.Lead = DefaultLead(piece.Type);
            Read(p, "lead", piece.Lead, where, 0.0f, MAX_SPACING);
            Read(p, "delayed", piece.Delayed, where);
            Read(p, "section", piece.Section, where);
            Read(p, "open", piece.Open, where);
            Read(p, "sweep", piece.Sweep, where);
            Read(p, "pads", piece.Pads, where, 1, MAX_HOPPING_PADS);
            Read(p, "every", piece.Every, where, 0.5f, MAX_SPACING);
            // The full list of routes applies only when the key is absent. An explicit empty list
            // stays empty, and CopterHasPath then makes AddPiece leave the copter out.
            if (piece.Type == "copter" && !p.contains("paths"))
            {
                piece.Paths = CopterPaths();
            }
            Read(p, "paths", piece.Paths, where);
            Read(p, "exclude", piece.Exclude, where);
            // Here -1 means a random route. The upper limit guards the number alone; whether the
            // index exists in "paths" is decided later by CopterHasPath.
            Read(p, "path", piece.Path, where, -1, MAX_LIST_ENTRIES);
            Read(p, "radius", piece.Radius, where, 0.0f, MAX_MAGNET_RADIUS);
            Read(p, "seconds", piece.Seconds, where, 0.0f, MAX_MAGNET_SECONDS);
            // Tested for each piece and not just for magnets, so the defaults in LevelPiece must
            // be above 0 or no piece would load.
            if (piece.Radius <= 0.0f || piece.Seconds <= 0.0f)
            {
                throw std::runtime_error(where + ": a magnet's radius and seconds must be above 0");
            }
            level.Pieces.push_back(piece);
        }
        // Each cube is an object with a body: a track is held to what a phone can carry.
        if (const int cubes = level.CubesOnTrack(); cubes > MAX_CUBES_ON_TRACK)
        {
            throw std::runtime_error(file + ": " + std::to_string(cubes) + " cubes on the track, at most " +
                                     std::to_string(MAX_CUBES_ON_TRACK));
        }
        return level;
    }
    catch (const std::exception& e)
    {
        // Gathers the errors thrown by Read and by the checks above, which already name the file
        // and, within the list, the piece.
        error = e.what();
        return std::nullopt;
    }
}

// The same document as text, indented by one space, for the callers that want a file's content
// instead of a tree.
std::string BuildLevelTemplate(const LevelFile& level)
{
    return BuildLevelDocument(level).dump(1);
}

nlohmann::json BuildLevelDocument(const LevelFile& level)
{
    const float length = level.Length;
    Json track{{"name", "Track"}, {"children", Json::array()}};
    // The ground runs under the whole track and the finish after it.
    const float groundLength = length + FINISH_LENGTH + 10.0f;
    // The ground reaches 5 units beyond both ends of the run. With a length of 100 and a finish of
    // 20 it is 130 long and centred at -40, so it spans -105 to 25, while the track itself runs
    // from -100 to 20.
    track["children"].push_back(
        Json{{"name", "Ground"},
             {"position", Vec(0.0f, -GROUND_THICKNESS / 2.0f, (FINISH_LENGTH - length) / 2.0f)},
             {"scale", Vec(TRACK_WIDTH, GROUND_THICKNESS, groundLength)},
             {"components",
              Json::array({Json{{"type", "BoxCollider"}},
                           Json{{"type", "MeshRenderer"}, {"mesh", "track"}, {"color", TrackColour(level.Preset)}}})}});
    // One counter for the whole level, raised once for each piece here or in AddPiece, so a
    // piece's number equals its index in level.Pieces.
    int serial = 0;
    for (const LevelPiece& piece : level.Pieces)
    {
        // Built apart from AddPiece because a checkpoint has to look at the other pieces of the
        // level.
        if (piece.Type == "checkpoint")
        {
            track["children"].push_back(Checkpoint(level, piece, std::to_string(serial++)));
            continue;
        }
        AddPiece(track, piece, length, level.Name, serial);
    }
    track["children"].push_back(Instance("track/Gate", "Gate", Vec(0.0f, 0.0f, -0.5f)));
    // The level's finish zones in the order the ball meets them (pieces are numbered in file order).
    std::vector<std::pair<float, size_t>> zoneOrder;
    for (size_t i = 0; i < level.Pieces.size(); ++i)
    {
        if (level.Pieces[i].Type == "zone")
        {
            // The index is kept beside the place, since sorting would otherwise lose the number
            // that forms the zone's name.
            zoneOrder.emplace_back(level.Pieces[i].Z, i);
        }
    }
    // Zones at the same place keep their file order.
    std::stable_sort(zoneOrder.begin(), zoneOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json zones = Json::array();
    for (const auto& [z, i] : zoneOrder)
    {
        // Must spell the path exactly as FinishZone builds it, down to the "/Body" that holds the
        // controller.
        zones.push_back(level.Name + "/Track/Zone" + std::to_string(i) + "/Body");
    }

    // The finish section: the chest of a bonus level; on normal levels it is hidden and the gambling run
    // of the level's preset is placed here instead.
    const std::string name = level.Name;
    Json finish = Instance("track/ChestSection", "Finish", Vec(0.0f, 0.0f, 0.0f));

    // The root starts at z = length, which brings the track's start, at -length below it, to 0
    // where the ball is. The Animator then moves this root, so the pieces keep their places on the
    // track.
    Json root{{"name", name},
              {"position", Vec(0.0f, 0.0f, length)},
              {"components", Json::array({Json{{"type", "LevelController"},
                                               {"GraphicsPreset", level.Preset},
                                               {"NeededProgression", level.Target},
                                               {"IsBonusLevel", level.Bonus},
                                               {"CubesMax", level.CubesMax},
                                               {"cpsSkilledGambling", level.CpsSkilled},
                                               {"cpsRandomGambling", level.CpsRandom},
                                               {"LevelSlowingSpeed", level.Slowing},
                                               {"FinishZones", std::move(zones)},
                                               {"Chest", name + "/Finish/ChestRoot/ChestHolder/Chest"}},
                                          Json{{"type", "Animator"}, {"controller", "levels/" + name + "_track"}}})},
              {"children", Json::array({std::move(track), std::move(finish)})}};
    // As its text would read back: a number that is not finite is written, and so read, as null.
    NullNonFinite(root);
    return root;
}

// Works in place and goes down through lists and objects by calling itself. Infinities and
// not-a-number values become null; texts, whole numbers, booleans and existing nulls stay as they
// are.
void NullNonFinite(nlohmann::json& value)
{
    // The containers are walked as they are held: a level's document has thousands of small lists and
    // objects, and the generic iterators cost more than the check.
    switch (value.type())
    {
    case nlohmann::json::value_t::number_float:
        if (!std::isfinite(*value.get_ptr<const nlohmann::json::number_float_t*>()))
        {
            // Changes the type of the value being looked at, so the number pointer taken above
            // must not be used after this.
            value = nullptr;
        }
        break;
    case nlohmann::json::value_t::array:
        for (nlohmann::json& item : *value.get_ptr<nlohmann::json::array_t*>())
        {
            NullNonFinite(item);
        }
        break;
    case nlohmann::json::value_t::object:
        for (auto& [key, item] : *value.get_ptr<nlohmann::json::object_t*>())
        {
            NullNonFinite(item);
        }
        break;
    default:
        break;
    }
}

// Describes the run as an animation of the level root: an idle state that holds the start place,
// and a run that carries the level from there to the end of its finish.
std::string BuildLevelTrackController(const LevelFile& level)
{
    const float start = level.Length;
    const float end = -FINISH_LENGTH;
    // With a length of 100, a finish of 20 and a speed of 10 the root covers 120 units in 12
    // seconds.
    const float duration = (start - end) / level.Speed;
    // One curve with two keys on the root's own z: the value at time 0 and the value at the clip's
    // end. Equal values make a clip that stands still, as the idle one does.
    auto clip = [](float length, bool loop, float from, float to) {
        return Json{
            {"length", length},
            {"loop", loop},
            {"curves",
             Json::array({Json{{"path", ""},
                               {"property", "localPosition.z"},
                               {"keys", Json::array({Json::array({0.0f, from}), Json::array({length, to})})}}})}};
    };
    Json rotation = clip(duration, false, start, end);
    // A chapter ends when its end reaches the ball: the level relays the event to the ball.
    Json events = Json::array();
    for (const LevelPiece& piece : level.Pieces)
    {
        if (piece.Type == "chapter")
        {
            // The level moves Speed units a second and starts with its beginning at the ball, so a
            // place 30 units in arrives after 3 seconds at a speed of 10.
            events.push_back(Json{{"time", piece.Z / level.Speed}, {"function", "ResetPlayerBetweenChapters"}});
        }
    }
    // The key is written only when the level has chapters.
    if (!events.empty())
    {
        rotation["events"] = std::move(events);
    }
    Json controller{
        {"layers", Json::array({Json{
                       {"name", "Base"},
                       {"default", "LevelIdle"},
                       {"states", Json::array({Json{{"name", "LevelIdle"}, {"clip", clip(1.0f, true, start, start)}},
                                               Json{{"name", "GameRotation"}, {"clip", std::move(rotation)}}})}}})}};
    // The default state loops at the start place and nothing in this text leads out of it; the run
    // has to be started by its name, "GameRotation".
    return controller.dump(1);
}

namespace
{

// The level file levels/<name>.json, read and parsed; nullopt when the name is not a plain one (a level name
// never reaches outside the levels folder), there is no such file or it does not parse (logged when report).
std::optional<LevelFile> ReadLevelNamed(std::string_view name, bool report)
{
    if (name.empty() || name.find_first_of("/\\.") != std::string_view::npos)
    {
        return std::nullopt;
    }
    auto text = Engine::Resources::LoadText("levels/" + std::string(name) + ".json");
    if (!text)
    {
        return std::nullopt;
    }
    std::string error;
    // The template and the track controller of one level are asked for separately, so the second
    // request usually finds the parse of the first.
    auto level = ParseLevelFileKept(*text, std::string(name), error);
    if (!level && report)
    {
        Engine::Log::Error(error);
    }
    return level;
}

} // namespace

std::optional<LevelFile> ParseLevelFileKept(const std::string& text, const std::string& name, std::string& error)
{
    // The last parse is kept for a file that still holds the same text; a fault is not kept, so that it is told
    // every time.
    static std::mutex lastMutex;
    // These three describe one parse and are read and written together under the mutex; a mix of
    // two levels would return the wrong one.
    static std::string lastName;
    static std::string lastText;
    static std::optional<LevelFile> lastLevel;
    {
        std::lock_guard lock(lastMutex);
        // The name is compared too, because it goes into the object paths: the same text under
        // another name is a different level. The caller gets a copy, so changing it does not touch
        // the kept one. On this path error is left as the caller passed it.
        if (lastLevel && lastName == name && lastText == text)
        {
            return lastLevel;
        }
    }
    // Parsed without holding the lock, so a long level does not block other threads. Two threads
    // may parse the same text at once; the later one to finish is kept.
    auto level = ParseLevelFile(text, name, error);
    if (!level)
    {
        return level;
    }
    std::lock_guard lock(lastMutex);
    lastName = name;
    lastText = text;
    lastLevel = level;
    return level;
}

void RegisterLevelSource()
{
    static bool registered = false;
    // Repeated calls do nothing, since a second registration would add the same source and maker
    // again.
    if (registered)
    {
        return;
    }
    registered = true;
    Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
        constexpr std::string_view TEMPLATES = "templates/";
        constexpr std::string_view TRACKS = "animations/levels/";
        constexpr std::string_view TRACK_SUFFIX = "_track.json";
        constexpr std::string_view JSON = ".json";
        std::string name;
        bool track = false;
        // "animations/levels/Level3_track.json" gives "Level3". The prefix ends in a slash and the
        // suffix begins with an underscore, so they cannot overlap and the length computed below
        // does not go under 0.
        if (path.substr(0, TRACKS.size()) == TRACKS && path.ends_with(TRACK_SUFFIX))
        {
            name = std::string(path.substr(TRACKS.size(), path.size() - TRACKS.size() - TRACK_SUFFIX.size()));
            track = true;
        }
        else if (path.substr(0, TEMPLATES.size()) == TEMPLATES && path.ends_with(JSON))
        {
            // Also reached for templates that are not levels: "templates/track/Cube.json" gives
            // "track/Cube", which ReadLevelNamed refuses quietly because of the slash.
            name = std::string(path.substr(TEMPLATES.size(), path.size() - TEMPLATES.size() - JSON.size()));
        }
        else
        {
            return std::nullopt;
        }
        auto level = ReadLevelNamed(name, true);
        // A name without a level file ends here too, without a log line; only a file that fails to
        // parse is reported.
        if (!level)
        {
            return std::nullopt;
        }
        return track ? BuildLevelTrackController(*level) : BuildLevelTemplate(*level);
    });
    // Level templates go to the scene loader as built. A level that fails to read is left to the text
    // source above, which reports it.
    Engine::SceneAssets::AddTemplateMaker([](std::string_view name) -> std::optional<nlohmann::json> {
        // Passes false so that a broken level is logged once, by the text source, and not a second
        // time here.
        auto level = ReadLevelNamed(name, false);
        if (!level)
        {
            return std::nullopt;
        }
        return BuildLevelDocument(*level);
    });
}

void ForgetBuiltLevel(std::string_view name)
{
    // Both the template and the track controller are built from the level's file, so they have to
    // be dropped together. The controller's name must match the one written into the root's
    // Animator. The kept parse needs no clearing, as ParseLevelFileKept compares the text itself.
    Engine::SceneAssets::Forget(name);
    Engine::AnimationLibrary::ForgetController("levels/" + std::string(name) + "_track");
}

} // namespace Brindlemoss::Casual::SDK
