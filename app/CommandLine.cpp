/*
 * Turns the program's arguments into a checked CommandLine value and works out where saved
 * progress lives. ParseCommandLine walks the arguments once, hands numbers to ParseNumber or
 * ParseFloat and sizes to ParseWindowSize, and gives up at the first bad one with the reason in
 * error. main prints that reason and exits with 2, so a half-filled CommandLine goes no further.
 * ResolveDataDir then reads the result together with the environment. Nothing here keeps state
 * between calls.
 */
#include "CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace Brindlemoss::App
{

namespace
{

// from_chars takes no leading space or plus sign and reports a value too big for T as an error.
// The ptr test refuses leftovers: "12x" stops at the x, and the result is false although out
// already holds 12.
template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// strtof moves end past what it could read, so "0.5s" stops one character short and fails. An
// empty text needs its own test, since its start is also its end. "nan" and "inf" are read as
// numbers, so callers must test the range.
bool ParseFloat(const std::string& text, float& out)
{
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

} // namespace

// Splits at the first x or X: "960x540" has it at index 3 and gives 960 and 540. In "960x540x2"
// the second part is "540x2", which ParseNumber refuses, as it does an empty side. The sides may
// be overwritten even when the result is false.
bool ParseWindowSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height))
    {
        return false;
    }
    return width >= MIN_WINDOW_SIDE && width <= MAX_WINDOW_SIDE && height >= MIN_WINDOW_SIDE &&
           height <= MAX_WINDOW_SIDE;
}

// A string literal, so nobody frees it. It is kept by hand: an option added to ParseCommandLine
// needs its line here too.
const char* UsageText()
{
    return "usage: brindlemoss-ball [options]\n"
           "  --headless            no window and no audio device\n"
           "  --data-dir DIR        where progress is saved (default: $XDG_DATA_HOME/brindlemoss-ball)\n"
           "  --autoplay N          the built-in player plays N levels, then the program exits 0\n"
           "  --autoplay-skill S    the built-in player's skill from 0 (careless) to 1 (best, the default)\n"
           "  --seed S              seed of every random draw (default: from the clock)\n"
           "  --frames N            exit after N frames\n"
           "  --fixed-dt SECONDS    every frame lasts this long; headless default 1/60\n"
           "  --screenshot FILE     write the last frame as a PNG (windowed runs)\n"
           "  --window WxH          the window's size in pixels, e.g. 960x540 for landscape (windowed runs);\n"
           "                        without it, the last size used (kept in the data directory)\n"
           "  --fullscreen          fill the screen (windowed runs)\n"
           "  --lang NAME           device language override (English, Russian, German, ...)\n"
           "  --dump-state          at exit, print the saved progress as one JSON object\n"
           "  --dump-ui             at exit, print the visible interface elements as one JSON array\n"
           "  --dev                 editor mode: logs always on\n"
           "  --autoplay-ads MODE   take or skip: the built-in player accepts or declines every rewarded offer\n"
           "                        (default skip); a share from 0 to 1 takes that share of them, drawn on the\n"
           "                        seed; it always closes interstitials through their close button\n"
           "  --scene NAME          start in this scene instead of the game's first one\n"
           "  --now DATETIME        the clock's local date and time at start (2027-01-05T23:59:50); it runs on\n"
           "                        from there\n"
           "  --record FILE         write the run's seed and touches to FILE\n"
           "  --replay FILE         play a recorded run back (headless or in a window); it ends in the same saved state\n"
           "  --help                this text\n";
}

// Options are applied in order, so a repeated option overwrites its earlier value. Failure drops
// the local options altogether, which is why branches may write into it before their range test.
// error is set only on failure.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine options;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again as an option. It is taken whatever it looks like: "--frames -5" reaches the
        // range test with "-5". arg still refers to the option itself, so later messages name the
        // right one.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size())
            {
                error = arg + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--headless")
        {
            options.Headless = true;
        }
        else if (arg == "--dump-state")
        {
            options.DumpState = true;
        }
        else if (arg == "--dump-ui")
        {
            options.DumpUi = true;
        }
        else if (arg == "--dev")
        {
            options.Dev = true;
        }
        else if (arg == "--fullscreen")
        {
            options.Fullscreen = true;
        }
        else if (arg == "--window")
        {
            const std::string* v = value("a size like 960x540");
            if (!v)
            {
                return std::nullopt;
            }
            if (!ParseWindowSize(*v, options.WindowWidth, options.WindowHeight))
            {
                error = "--window needs a size like 960x540, each side from " + std::to_string(MIN_WINDOW_SIDE) +
                        " to " + std::to_string(MAX_WINDOW_SIDE) + ", got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on, so a bad option later in the line is reported instead of the help.
            options.Help = true;
        }
        else if (arg == "--record" || arg == "--replay")
        {
            const std::string* v = value("a file");
            if (!v)
            {
                return std::nullopt;
            }
            // main takes an empty path to mean that no recording or replay was asked for, so an
            // empty name would be dropped without a word.
            if (v->empty())
            {
                error = arg + " needs a file, got ''";
                return std::nullopt;
            }
            (arg == "--record" ? options.Record : options.Replay) = *v;
        }
        else if (arg == "--data-dir" || arg == "--screenshot" || arg == "--lang" || arg == "--scene")
        {
            const std::string* v = value(arg == "--lang" || arg == "--scene" ? "a name" : "a path");
            if (!v)
            {
                return std::nullopt;
            }
            if (arg == "--data-dir")
            {
                // An empty directory would silently mean the default one.
                if (v->empty())
                {
                    error = "--data-dir needs a directory, got ''";
                    return std::nullopt;
                }
                options.DataDir = *v;
            }
            else if (arg == "--screenshot")
            {
                options.Screenshot = *v;
            }
            else if (arg == "--lang")
            {
                options.Language = *v;
            }
            else
            {
                // A scene is named, not located: the name never reaches outside scenes/.
                if (v->empty() || v->find_first_of("/\\") != std::string::npos || v->front() == '.')
                {
                    // "levels/one", "..\one" and ".hidden" all end up here. The empty test has to
                    // come first, because front() needs at least one character.
                    error = "--scene needs a plain scene name (no folders), got '" + *v + "'";
                    return std::nullopt;
                }
                options.Scene = *v;
            }
        }
        else if (arg == "--autoplay" || arg == "--frames" || arg == "--seed")
        {
            const std::string* v = value("a whole number");
            if (!v)
            {
                return std::nullopt;
            }
            bool ok = false;
            if (arg == "--autoplay")
            {
                ok = ParseNumber(*v, options.AutoplayLevels) && options.AutoplayLevels > 0;
            }
            else if (arg == "--frames")
            {
                // 0 is allowed and runs no frame at all; -1 stands for no limit and cannot be
                // typed.
                ok = ParseNumber(*v, options.Frames) && options.Frames >= 0;
            }
            else
            {
                // The unsigned 32-bit type sets the range: -1 and 4294967296 both fail in
                // ParseNumber instead of wrapping.
                uint32_t seed = 0;
                ok = ParseNumber(*v, seed);
                options.Seed = seed;
            }
            if (!ok)
            {
                error = arg + " needs a whole number of at least " + (arg == "--autoplay" ? "1" : "0") +
                        ", got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (arg == "--now")
        {
            const std::string* v = value("a date and time");
            if (!v)
            {
                return std::nullopt;
            }
            options.Now = Engine::ParseIsoDateTime(*v);
            if (!options.Now)
            {
                error = "--now needs a local date and time like 2027-01-05T23:59:50, got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (arg == "--autoplay-skill")
        {
            const std::string* v = value("a skill from 0 to 1");
            float skill = 0.0f;
            // The range is tested in negated form so that a NaN, for which both comparisons are
            // false, is refused too. A missing value also lands here with error already set, hence
            // the check of v before the message.
            if (!v || !ParseFloat(*v, skill) || !(skill >= 0.0f && skill <= 1.0f))
            {
                if (v)
                {
                    error = "--autoplay-skill needs a skill from 0 to 1, got '" + *v + "'";
                }
                return std::nullopt;
            }
            options.AutoplaySkill = skill;
        }
        else if (arg == "--autoplay-ads")
        {
            const std::string* v = value("take, skip or a share from 0 to 1");
            if (!v)
            {
                return std::nullopt;
            }
            float share = 0.0f;
            if (*v == "take" || *v == "skip")
            {
                share = *v == "take" ? 1.0f : 0.0f;
            }
            else if (!ParseFloat(*v, share) || !(share >= 0.0f && share <= 1.0f))
            {
                error = "--autoplay-ads needs take, skip or a share from 0 to 1, got '" + *v + "'";
                return std::nullopt;
            }
            // take gives true and 1, skip gives false and 0, and 0.3 gives true and 0.3; a typed 0
            // means the same as skip.
            options.AutoplayTakesOffers = share > 0.0f;
            options.AutoplayOfferShare = share;
        }
        else if (arg == "--fixed-dt")
        {
            const std::string* v = value("seconds");
            float seconds = 0.0f;
            // The same range RunReplay::Load demands of a dt line, so a run recorded at this
            // length can be read back.
            if (!v || !ParseFloat(*v, seconds) || !(seconds > 0.0f && seconds <= 1.0f))
            {
                if (v)
                {
                    error = "--fixed-dt needs seconds in (0, 1], got '" + *v + "'";
                }
                return std::nullopt;
            }
            options.FixedDt = seconds;
        }
        else
        {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
    }
    // Tested after the loop so that the order of the two options makes no difference.
    if (!options.Replay.empty() && options.AutoplayLevels > 0)
    {
        error = "--replay plays the recorded touches; it cannot be combined with --autoplay";
        return std::nullopt;
    }
    return options;
}

// note is written only in the last fallback and otherwise left alone, so main passes an empty
// string and warns when it comes back filled.
std::filesystem::path ResolveDataDir(const CommandLine& options, std::string* note)
{
    if (!options.DataDir.empty())
    {
        return options.DataDir;
    }
    // A variable that is set but empty counts as not set; otherwise the result would be a relative
    // path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    {
        return std::filesystem::path(xdg) / "brindlemoss-ball";
    }
    if (const char* home = std::getenv("HOME"); home && *home)
    {
        return std::filesystem::path(home) / ".local" / "share" / "brindlemoss-ball";
    }
    // The error_code form does not throw. If the current directory cannot be read it returns an
    // empty path, and the result is the relative name brindlemoss-ball-data.
    std::error_code ignored;
    const std::filesystem::path here = std::filesystem::current_path(ignored) / "brindlemoss-ball-data";
    if (note)
    {
        *note = "neither $XDG_DATA_HOME nor $HOME is set: progress is saved in " + here.string() +
                " (--data-dir DIR chooses another place)";
    }
    return here;
}

} // namespace Brindlemoss::App
