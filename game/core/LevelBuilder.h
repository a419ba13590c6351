#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

// One piece of a level file: what stands on the track and where.
struct LevelPiece
{
    // cubes, formation (rise when the ball nears), locked (collectible after their switch), reveal (shown, and a
    // wall removed, as the ball nears), coins, key, wall, obstacle, grow, double, jump, limits, end, magnet (a
    // pickup that pulls the cubes around the ball in), catapult (throws the ball onto a sky track), copter (flies
    // ahead dropping cubes), chapter (the cubes on the ball fly off to the removal copter there), checkpoint (a
    // revive point; "section": true makes it a section start), zone (a finish zone across the track, locked or
    // open, that clears itself away as the ball reaches its hide trigger), hopping (cubes that jump out of the
    // ball's reach each time it rolls over one of the marked pads before them)
    std::string Type;
    float Z = 0.0f;    // distance from the start of the track, units
    float X = 0.0f;    // across the track, -1 (left edge) .. 1 (right edge)
    int Rows = 1;      // cubes: rows along the track
    int Columns = 1;   // cubes: cubes across the track
    int Count = 1;     // coins: how many in a line
    float Spacing = 0.2f;
    float Width = 0.6f;  // walls and obstacles
    float Length = 6.0f; // jump stretches
    float Left = -0.85f;
    float Right = 0.85f;
    bool Reset = false; // limits: back to the defaults
    bool Big = false;   // coins: big coins
    bool Wall = false;  // reveal: a wall in front of the hidden cubes, taken away with them
    // reveal: how far before the hidden cubes their switch lies; zone: its hide trigger before it; hopping: the
    // nearest pad before the cubes (units; each type has its own default, see DefaultLead)
    float Lead = 8.0f;
    bool Delayed = false; // reveal: the switch wakes only some seconds into the level (DELAYED_SWITCH_SECONDS)
    bool Section = false; // checkpoint: the start of a section (a revive there restarts it without cubes)
    bool Open = false;    // zone: starts unlocked ("FinishZoneUnlock") rather than locked ("FinishZoneIdle")
    // chapter: the cubes the ball meets while the removal still runs are meant to fly off with it (the removal
    // takes every cube that reaches the ball until the ball has been empty for a while)
    bool Sweep = false;
    int Pads = 2;         // hopping: how many pads lie in the cubes' lane before them
    float Every = 6.0f;   // hopping: distance between two pads, units
    // copter: the flights it may take (all of CopterPaths() unless the piece lists them), those a random pick
    // leaves out, and a fixed one (an index into the flights; -1 picks at random)
    std::vector<std::string> Paths;
    std::vector<std::string> Exclude;
    int Path = -1;
    float Radius = 2.0f;  // magnet: reach, units
    float Seconds = 5.0f; // magnet: how long it pulls at speed multiplier 1
};

// A level as a person writes it (assets/levels/<name>.json).
struct LevelFile
{
    std::string Name;      // the template name, "Level07_forest"
    std::string Preset = "Default";
    int Target = 1;        // cubes needed at the gate
    bool Bonus = false;
    float Length = 100.0f; // track from the start to the gate, units
    float Speed = 7.0f;    // units a second at speed multiplier 1
    int CubesMax = 406;
    // The gambling run: cubes shed a second with a full ball and with one at 80 % of CubesMax or less, and how
    // quickly the track slows to a halt once they are gone.
    int CpsSkilled = 150;
    int CpsRandom = 150;
    float Slowing = 3.5f;
    std::vector<LevelPiece> Pieces;

    // Cubes lying on the track (what a perfect run could collect).
    int CubesOnTrack() const;
    // Cubes lying in each chapter, in track order: the ball gives its cubes up at every chapter end, so the target
    // has to be reached inside one chapter. One entry when the level has no chapter end.
    std::vector<int> CubesPerChapter() const;
};

// The flights of the track copter's animation, in the order a copter lists them unless its piece says otherwise.
inline const std::vector<std::string>& CopterPaths()
{
    static const std::vector<std::string> paths{"CopterPathLeft", "CopterPathCenter", "CopterPathRight",
                                                "CopterPathZigzag"};
    return paths;
}

// Whether a copter piece leaves its copter a path to fly: a random pick needs one name not excluded, a fixed
// path an index inside the list.
bool CopterHasPath(const LevelPiece& piece);

// Where a piece's own trigger lies before it when its file does not say (reveal, zone, hopping), units.
float DefaultLead(const std::string& type);
// The pads of a hopping piece, nearest to its cubes first: their distances along the track.
std::vector<float> HoppingPads(const LevelPiece& piece);

// Reads a level file; a fault gives nothing and sets error to "<file>: <where>: <what>".
std::optional<LevelFile> ParseLevelFile(std::string_view text, const std::string& name, std::string& error);
// ParseLevelFile, with the last level read kept for the same name and text: a level is read three times as it is
// first played (its check, its template, its track animation), and parsed once.
std::optional<LevelFile> ParseLevelFileKept(const std::string& text, const std::string& name, std::string& error);

// The level template (scene-file JSON) that a level file expands into, as text and as a document.
std::string BuildLevelTemplate(const LevelFile& level);
nlohmann::json BuildLevelDocument(const LevelFile& level);
// Sets every number of value that is not finite to null, as writing the document out and reading it back would.
void NullNonFinite(nlohmann::json& value);
// The track animation controller of a level: "LevelIdle" holds the track at its start, "GameRotation" carries it
// past the ball to the end of the finish.
std::string BuildLevelTrackController(const LevelFile& level);

// Serves "templates/<level>.json" and "animations/levels/<level>_track.json" from assets/levels/<level>.json.
void RegisterLevelSource();
// Drops a template's cached parse and, for a level, its track controller: a level built once is not kept for
// the rest of the session, so memory does not grow with the size of the level set.
void ForgetBuiltLevel(std::string_view name);

// What a level file may hold. Beyond these a level is refused when it is read: a grid side or a coin line
// past them allocates without end, a length or speed past them makes a track that never finishes.
inline constexpr int MAX_CUBES = 100000;
inline constexpr int MAX_GRID_SIDE = 64;
inline constexpr int MAX_CUBES_ON_TRACK = 10000;
inline constexpr int MAX_COINS_IN_LINE = 500;
inline constexpr size_t MAX_PIECES = 1000;
inline constexpr float MAX_TRACK_LENGTH = 5000.0f;
inline constexpr float MIN_SPEED = 0.5f;
inline constexpr float MAX_SPEED = 100.0f;
inline constexpr float MAX_ACROSS = 10.0f;
inline constexpr float MAX_SPACING = 20.0f;
inline constexpr int MAX_LIST_ENTRIES = 64;
inline constexpr float MAX_MAGNET_RADIUS = 20.0f;
inline constexpr float MAX_MAGNET_SECONDS = 600.0f;
inline constexpr int MAX_HOPPING_PADS = 8;

// The longest a level's track may take to run at speed multiplier 1, seconds (the validator's rule).
inline constexpr float MAX_RUN_SECONDS = 600.0f;

// How far in front of a reveal's hidden cubes their wall stands, units.
inline constexpr float REVEAL_WALL_LEAD = 2.0f;
// Seconds into a level before a delayed switch wakes (ObjectsEnableHelper's delayed activation).
inline constexpr float DELAYED_SWITCH_SECONDS = 3.0f;

// Distance from the gate to the far end of the finish (gambling run or chest), units.
inline constexpr float FINISH_LENGTH = 64.0f;
// Depth of a checkpoint's trigger along the track, units: deep enough that a level rebuilt at the (slightly
// later) time it recorded starts with the ball still inside it.
inline constexpr float CHECKPOINT_DEPTH = 2.0f;
// How long hopping cubes stay off the track at speed multiplier 1 (the hop of the cube_hop controller), seconds.
inline constexpr float HOP_SECONDS = 0.8f;
// Depth of a finish zone along the track (its band and posts), units.
inline constexpr float ZONE_DEPTH = 0.8f;

// Clear track a checkpoint needs on either side (the ball comes back there in the middle of the track), units.
inline constexpr float CHECKPOINT_CLEARANCE = 4.0f;

} // namespace Brindlemoss::Casual::SDK
