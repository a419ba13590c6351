/*
 * Writes a run's inputs to a text file and plays them back. RunRecorder::Open writes the header
 * lines, BeginFrame and Event add lines as the run goes on, and Close adds the end line.
 * RunReplay::Load reads the file into two lists in frame order, frame lengths and finger events,
 * and Next walks both with its own frame counter. Both sides count frames from 0, and the words
 * and the order of fields must agree between writer and reader.
 */
#include "RunRecord.h"

#include "engine/platform/DataFile.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace Brindlemoss::App
{

namespace
{

// Load compares the whole first line with this, so changing it makes earlier recordings
// unreadable.
constexpr const char* MAGIC = "brindlemoss-replay 1";
// A recording is a person's run of minutes or a soak of hours, never more than this many frames or events.
constexpr int64_t MAX_FRAMES = 1'000'000'000;
constexpr size_t MAX_EVENTS = 50'000'000;
// A recording is read whole; a soak of hours stays far below this.
constexpr std::uintmax_t MAX_RECORDING_BYTES = 256u * 1024u * 1024u;
// How long a run may go on after its last line of input: ten minutes at 60 frames a second. A longer tail is
// a damaged or hand-made file that would hold a replay for hours.
constexpr int64_t MAX_FRAMES_AFTER_INPUT = 36'000;

// Load looks for these same words; a change here needs the same change there.
const char* KindName(Engine::Input::EventKind kind)
{
    switch (kind)
    {
        case Engine::Input::EventKind::Down:
            return "down";
        case Engine::Input::EventKind::Move:
            return "move";
        case Engine::Input::EventKind::Up:
            return "up";
        case Engine::Input::EventKind::CancelAll:
            return "cancel";
    }
    return "cancel";
}

// Floats written with enough digits to read back the same float.
std::string Exact(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

bool RunRecorder::Open(const std::filesystem::path& file, const RunHeader& header, std::string& error)
{
    _out.open(file, std::ios::trunc);
    if (!_out)
    {
        error = "--record: cannot write " + file.string();
        return false;
    }
    _out << MAGIC << "\nseed " << header.Seed << "\nscreen " << header.ScreenWidth << ' ' << header.ScreenHeight
         << "\nscene " << header.Scene << '\n';
    // Without a lang line Load leaves the language empty, which main takes as no override.
    if (!header.Language.empty())
    {
        _out << "lang " << header.Language << '\n';
    }
    if (header.Now)
    {
        const Engine::LocalDateTime& t = *header.Now;
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                      t.Second);
        _out << "now " << text << '\n';
    }
    return true;
}

// _frame and _seconds both start at -1, so the first call makes frame 0 and writes its length.
// After that a dt line appears only when the length changes: a run at a fixed 1/60 has just "dt 0
// 0.0166666675".
void RunRecorder::BeginFrame(float seconds)
{
    ++_frame;
    if (seconds != _seconds)
    {
        _seconds = seconds;
        _out << "dt " << _frame << ' ' << Exact(seconds) << '\n';
    }
}

// Stamps the event with the frame number BeginFrame set last. A cancel carries no finger or
// position, and Load reads none for it.
void RunRecorder::Event(Engine::Input::EventKind kind, int64_t fingerId, Engine::Vec2 position)
{
    if (!_out.is_open())
    {
        return;
    }
    _out << KindName(kind) << ' ' << _frame;
    if (kind != Engine::Input::EventKind::CancelAll)
    {
        _out << ' ' << fingerId << ' ' << Exact(position.x) << ' ' << Exact(position.y);
    }
    _out << '\n';
}

// Frames count from 0, so the last number plus 1 is the count: after frame 5399 this writes "end
// 5400". Load refuses a file without that line. main also calls this when nothing was opened, and
// then it does nothing.
void RunRecorder::Close()
{
    if (_out.is_open())
    {
        _out << "end " << (_frame + 1) << '\n';
        _out.close();
    }
}

// Expects a fresh object, since lines are appended to _lengths and _events without clearing them.
// On false the members may be half filled, so the caller must not go on to Next.
bool RunReplay::Load(const std::filesystem::path& file, std::string& error)
{
    const Engine::DataFileRead read = Engine::ReadDataFile(file, MAX_RECORDING_BYTES);
    if (!read.Ok())
    {
        error = "--replay: cannot read " + file.string() + (read.Problem.empty() ? "" : " (it " + read.Problem + ")");
        return false;
    }
    std::istringstream in(read.Text);
    // A recording carried over from another system may end its lines in CRLF.
    auto nextLine = [&in](std::string& line) {
        if (!std::getline(in, line))
        {
            return false;
        }
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        return true;
    };
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = file.string() + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    if (!nextLine(line) || line != MAGIC)
    {
        number = 1;
        return fail("not a recorded run (expected \"" + std::string(MAGIC) + "\")");
    }
    number = 1;
    bool ended = false;
    int64_t lastFrame = 0;
    int64_t lastInput = 0;
    while (nextLine(line))
    {
        // Blank lines are counted too, so the number in a message is the one an editor shows.
        ++number;
        if (line.empty())
        {
            continue;
        }
        if (ended)
        {
            return fail("lines after \"end\"");
        }
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        // Reads the next field as a frame number and refuses one lower than the last. Equal
        // numbers are fine, as one frame can take in several events; "down 12" after "move 13" is
        // not. Next depends on this order, because it only moves forward through the lists.
        auto frameOf = [&](int64_t& frame) {
            if (!(fields >> frame) || frame < lastFrame || frame > MAX_FRAMES)
            {
                return false;
            }
            lastFrame = frame;
            return true;
        };
        if (word == "seed")
        {
            // Read as 64 bits so that -1 or 4294967296 is seen and refused here rather than
            // squeezed into 32 bits.
            int64_t seed = -1;
            if (!(fields >> seed) || seed < 0 || seed > 0xffffffffLL)
            {
                return fail("expected \"seed <0..4294967295>\"");
            }
            _header.Seed = static_cast<uint32_t>(seed);
        }
        else if (word == "screen")
        {
            if (!(fields >> _header.ScreenWidth >> _header.ScreenHeight) || _header.ScreenWidth < 1 ||
                _header.ScreenHeight < 1 || _header.ScreenWidth > 16384 || _header.ScreenHeight > 16384)
            {
                return fail("expected \"screen <width> <height>\" of 1..16384 pixels");
            }
        }
        else if (word == "now")
        {
            std::string value;
            fields >> value;
            _header.Now = Engine::ParseIsoDateTime(value);
            if (!_header.Now)
            {
                return fail("expected \"now <YYYY-MM-DDTHH:MM:SS>\"");
            }
        }
        else if (word == "scene" || word == "lang")
        {
            std::string value;
            fields >> value;
            (word == "scene" ? _header.Scene : _header.Language) = value;
        }
        else if (word == "dt")
        {
            int64_t frame = 0;
            float seconds = 0.0f;
            if (!frameOf(frame) || !(fields >> seconds) || !(seconds > 0.0f && seconds <= 1.0f))
            {
                return fail("expected \"dt <frame> <seconds in (0, 1]>\" in frame order");
            }
            _lengths.emplace_back(frame, seconds);
            // A change of frame length counts as input for the tail limit below.
            lastInput = frame;
        }
        else if (word == "down" || word == "move" || word == "up" || word == "cancel")
        {
            Event e{};
            e.Kind = word == "down"   ? Engine::Input::EventKind::Down
                     : word == "move" ? Engine::Input::EventKind::Move
                     : word == "up"   ? Engine::Input::EventKind::Up
                                      : Engine::Input::EventKind::CancelAll;
            if (!frameOf(e.Frame))
            {
                return fail("expected \"" + word + " <frame> ...\" in frame order");
            }
            if (e.Kind != Engine::Input::EventKind::CancelAll &&
                (!(fields >> e.FingerId >> e.Position.x >> e.Position.y) || !std::isfinite(e.Position.x) ||
                 !std::isfinite(e.Position.y)))
            {
                return fail("expected \"" + word + " <frame> <finger> <x> <y>\"");
            }
            if (_events.size() >= MAX_EVENTS)
            {
                return fail("more than " + std::to_string(MAX_EVENTS) + " events");
            }
            _events.push_back(e);
            lastInput = e.Frame;
        }
        else if (word == "end")
        {
            // frameOf also refuses an end that lies before the last recorded frame number.
            if (!frameOf(_frames))
            {
                return fail("expected \"end <frames>\" after the last event");
            }
            ended = true;
        }
        else
        {
            return fail("unknown line \"" + Engine::LogValue(line, 40) + "\"");
        }
    }
    if (!ended)
    {
        return fail("the recording has no \"end\" (the run did not finish writing it)");
    }
    // With the last input at frame 100 and the end at 50000, the tail is 49900 frames, so the run
    // is cut to 100 + 36000 = 36100 and still accepted.
    if (_frames - lastInput > MAX_FRAMES_AFTER_INPUT)
    {
        const int64_t cut = lastInput + MAX_FRAMES_AFTER_INPUT;
        Engine::Log::Warning(file.string() + ": the run ends at frame " + std::to_string(_frames) + ", " +
                             std::to_string(_frames - lastInput) + " frames after its last input; it is played to frame " +
                             std::to_string(cut));
        _frames = cut;
    }
    return true;
}

std::optional<float> RunReplay::Next(Engine::Input& input)
{
    // With _frames at 20, frames 0 to 19 are played and the next call returns nothing.
    if (_frame >= _frames)
    {
        return std::nullopt;
    }
    // The last length reached stays in force until the next entry: with dt 0 and dt 5, frames 0 to
    // 4 use the first and frame 5 the second. A file with no dt line runs at the default 1/60.
    while (_nextLength < _lengths.size() && _lengths[_nextLength].first <= _frame)
    {
        _seconds = _lengths[_nextLength++].second;
    }
    // Hands over the frame's events in file order, so a down and an up within one frame both
    // arrive.
    while (_nextEvent < _events.size() && _events[_nextEvent].Frame <= _frame)
    {
        const Event& e = _events[_nextEvent++];
        switch (e.Kind)
        {
            case Engine::Input::EventKind::Down:
                input.FingerDown(e.FingerId, e.Position);
                break;
            case Engine::Input::EventKind::Move:
                input.FingerMove(e.FingerId, e.Position);
                break;
            case Engine::Input::EventKind::Up:
                input.FingerUp(e.FingerId, e.Position);
                break;
            case Engine::Input::EventKind::CancelAll:
                input.CancelAll();
                break;
        }
    }
    ++_frame;
    return _seconds;
}

} // namespace Brindlemoss::App
