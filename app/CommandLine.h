#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"

namespace Brindlemoss::App
{

// The program's options, as the command line gives them.
struct CommandLine
{
    bool Headless = false;
    std::filesystem::path DataDir;     // empty: the default place
    int AutoplayLevels = 0;            // 0: no autoplay
    float AutoplaySkill = 1.0f;        // the built-in player's skill, 0 (careless) .. 1 (best)
    bool AutoplayTakesOffers = false;  // --autoplay-ads take (or a share above 0)
    float AutoplayOfferShare = 1.0f;   // --autoplay-ads 0.3: the share of offers taken when taking them
    std::optional<uint32_t> Seed;
    int64_t Frames = -1;               // -1: until the game ends
    std::optional<float> FixedDt;      // seconds per frame
    std::filesystem::path Screenshot;
    std::string Language;
    bool DumpState = false;
    bool DumpUi = false;
    bool Dev = false;
    bool Help = false;
    std::string Scene;                 // start scene; empty: the game's first scene
    std::optional<Engine::LocalDateTime> Now; // the clock's local date and time at start; it runs on from there
    std::filesystem::path Record;      // write the run's seed and touches here
    std::filesystem::path Replay;      // play this recorded run instead of taking touches
    int WindowWidth = 0;               // --window WxH; 0: the last size used, else the default
    int WindowHeight = 0;
    bool Fullscreen = false;
};

// The smallest and largest window side --window takes, in screen coordinates.
constexpr int MIN_WINDOW_SIDE = 200;
constexpr int MAX_WINDOW_SIDE = 16384;

// "960x540" into its two sides; false for anything else or a side outside the bounds above.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv; on a bad option returns nothing and sets error to a one-line reason.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

const char* UsageText();

// --data-dir wins; else $XDG_DATA_HOME/brindlemoss-ball; else ~/.local/share/brindlemoss-ball; with neither
// variable set, ./brindlemoss-ball-data, and note (when given) says so.
std::filesystem::path ResolveDataDir(const CommandLine& options, std::string* note = nullptr);

} // namespace Brindlemoss::App
