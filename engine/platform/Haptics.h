#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine
{

// The kinds of pulse a phone's haptics library plays, numbered as the game stores them.
enum class HapticKind
{
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

// One pulse that was asked for: its kind and the real time since start (seconds) when it was.
struct HapticPulse
{
    HapticKind Kind;
    double Time;
};

// Something that can make the device shake (a rumble motor); the window backend provides one where SDL finds
// a haptic device.
class HapticDevice
{
public:
    virtual ~HapticDevice() = default;
    virtual void Play(HapticKind kind) = 0;
    virtual std::string_view Name() const = 0;
};

// Haptic feedback. Every pulse is recorded, device or not (most machines have none), so tests and the
// developer overlay can see what the game asked for.
class Haptics
{
public:
    // Records the pulse and plays it on the device, if there is one. None plays and records nothing.
    static void Play(HapticKind kind);
    // Recorded pulses, oldest first; the oldest are dropped past a few hundred.
    static const std::vector<HapticPulse>& Pulses();
    static void ClearPulses();

    // Replaces the device (nullptr: none); returns the previous one.
    static std::unique_ptr<HapticDevice> SetDevice(std::unique_ptr<HapticDevice> device);
    static bool HasDevice();
    // What a pulse's time is read from (the running world's real time since start; 0 without one).
    using TimeSource = std::function<double()>;
    static void SetTimeSource(TimeSource now);

    // Lower-case name of a kind ("medium impact").
    static std::string_view KindName(HapticKind kind);
    // How strong (0..1) and how long (milliseconds) a rumble motor plays a kind.
    static float Strength(HapticKind kind);
    static int DurationMilliseconds(HapticKind kind);
};

} // namespace Engine
