#pragma once

#include "engine/platform/Clock.h"
#include "engine/platform/Input.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Brindlemoss::App
{

// What a run needs to be played again: its seed, screen and start, every frame's length and every finger event
// with the frame that took it in. A text file a person can read, one fact a line:
//   brindlemoss-replay 1
//   seed 7
//   screen 540 960
//   scene loading_scene
//   now 2027-01-05T10:00:00  (the clock's start, when the run had --now)
//   dt 0 0.0166666675     (from frame 0 on, frames last this long)
//   down 12 1 270 480     (frame 12 took in: finger 1 down at x 270, y 480)
//   move 13 1 281.5 480
//   up 20 1 281.5 480
//   cancel 31
//   end 5400              (the run lasted 5400 frames)
struct RunHeader
{
    uint32_t Seed = 0;
    int ScreenWidth = 540;
    int ScreenHeight = 960;
    std::string Scene;
    std::string Language;
    std::optional<Engine::LocalDateTime> Now;
};

class RunRecorder
{
public:
    bool Open(const std::filesystem::path& file, const RunHeader& header, std::string& error);
    // Before each frame, with its length.
    void BeginFrame(float seconds);
    // Every finger event the frame takes in (the input's observer).
    void Event(Engine::Input::EventKind kind, int64_t fingerId, Engine::Vec2 position);
    void Close();

private:
    std::ofstream _out;
    int64_t _frame = -1;
    float _seconds = -1.0f;
};

class RunReplay
{
public:
    struct Event
    {
        int64_t Frame;
        Engine::Input::EventKind Kind;
        int64_t FingerId;
        Engine::Vec2 Position;
    };

    // Reads a recording (lines may end in CRLF); a damaged one gives false and error names the file and line. An
    // end far past the last line of input is cut back, with a warning line.
    bool Load(const std::filesystem::path& file, std::string& error);

    const RunHeader& Header() const { return _header; }

    int64_t Frames() const { return _frames; }

    // Gives the input the events of the next frame and returns its length; nothing once the run is over.
    std::optional<float> Next(Engine::Input& input);

private:
    RunHeader _header;
    std::vector<std::pair<int64_t, float>> _lengths; // from frame, seconds
    std::vector<Event> _events;
    int64_t _frames = 0;
    int64_t _frame = 0;
    size_t _nextLength = 0;
    size_t _nextEvent = 0;
    float _seconds = 1.0f / 60.0f;
};

} // namespace Brindlemoss::App
