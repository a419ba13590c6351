/*
 * Records haptic pulses and forwards them to a device when one is installed. Play stamps each
 * pulse with the time source, stores it in the shared state and only then calls the device, so the
 * record does not depend on hardware. The tables at the end turn a kind into a name, a strength
 * and a length.
 */
#include "engine/platform/Haptics.h"

#include <utility>

namespace Engine
{

namespace
{

constexpr size_t PULSE_LIMIT = 512;

struct HapticsState
{
    // Room for the whole record up front: a pulse in play allocates nothing.
    HapticsState() { Pulses.reserve(PULSE_LIMIT); }

    std::vector<HapticPulse> Pulses;
    std::unique_ptr<HapticDevice> Device;
    Haptics::TimeSource Now;
};

HapticsState& State()
{
    static HapticsState state;
    return state;
}

} // namespace

void Haptics::Play(HapticKind kind)
{
    if (kind == HapticKind::None)
    {
        return;
    }
    HapticsState& state = State();
    // At 512 pulses the oldest 256 go in one step, so the rest are shifted once per 256 pulses and
    // not on each new one. The vector stays within its reserved room.
    if (state.Pulses.size() >= PULSE_LIMIT)
    {
        state.Pulses.erase(state.Pulses.begin(), state.Pulses.begin() + PULSE_LIMIT / 2);
    }
    const double now = state.Now ? state.Now() : 0.0;
    state.Pulses.push_back({kind, now});
    if (state.Device)
    {
        state.Device->Play(kind);
    }
}

// Refers to the live record, so later Play and ClearPulses calls change what the caller sees.
const std::vector<HapticPulse>& Haptics::Pulses()
{
    return State().Pulses;
}

void Haptics::ClearPulses()
{
    State().Pulses.clear();
}

// Whatever the function captures must outlive its use here; an empty one brings the time back to
// 0.
void Haptics::SetTimeSource(TimeSource now)
{
    State().Now = std::move(now);
}

std::unique_ptr<HapticDevice> Haptics::SetDevice(std::unique_ptr<HapticDevice> device)
{
    // The caller now owns the old device, which is destroyed at once if the result is ignored.
    return std::exchange(State().Device, std::move(device));
}

bool Haptics::HasDevice()
{
    return State().Device != nullptr;
}

std::string_view Haptics::KindName(HapticKind kind)
{
    switch (kind)
    {
        case HapticKind::Selection:
            return "selection";
        case HapticKind::Success:
            return "success";
        case HapticKind::Warning:
            return "warning";
        case HapticKind::Failure:
            return "failure";
        case HapticKind::LightImpact:
            return "light impact";
        case HapticKind::MediumImpact:
            return "medium impact";
        case HapticKind::HeavyImpact:
            return "heavy impact";
        case HapticKind::None:
            return "none";
    }
    // Reached only by a number cast to HapticKind that names no enumerator.
    return "none";
}

// Kinds may share a strength and differ in length: MediumImpact and Success are both 0.6, but last
// 35 and 90 ms.
float Haptics::Strength(HapticKind kind)
{
    switch (kind)
    {
        case HapticKind::Selection:
            return 0.2f;
        case HapticKind::LightImpact:
            return 0.35f;
        case HapticKind::MediumImpact:
        case HapticKind::Success:
            return 0.6f;
        case HapticKind::Warning:
            return 0.75f;
        case HapticKind::HeavyImpact:
        case HapticKind::Failure:
            return 1.0f;
        case HapticKind::None:
            return 0.0f;
    }
    return 0.0f;
}

int Haptics::DurationMilliseconds(HapticKind kind)
{
    switch (kind)
    {
        case HapticKind::Selection:
            return 15;
        case HapticKind::LightImpact:
            return 20;
        case HapticKind::MediumImpact:
            return 35;
        case HapticKind::HeavyImpact:
            return 50;
        case HapticKind::Success:
            return 90;
        case HapticKind::Warning:
            return 120;
        case HapticKind::Failure:
            return 160;
        case HapticKind::None:
            return 0;
    }
    return 0;
}

} // namespace Engine
