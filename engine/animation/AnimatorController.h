#pragma once

#include "engine/animation/AnimationClip.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// Leaves a state for another when the state's normalized time reaches ExitTime.
struct ExitTransition
{
    int To = -1;           // state index in the same layer
    float ExitTime = 1.0f; // normalized; on a looping state a value below 1 is met on the current pass
};

struct AnimatorState
{
    std::string Name;
    std::shared_ptr<const AnimationClip> Clip; // null: an empty state that animates nothing
    float Speed = 1.0f;                        // multiplies the animator's speed; 0 holds
    std::optional<ExitTransition> Exit;

    bool Loop() const { return Clip && Clip->Loop(); }

    // Seconds of one pass, the unit of normalized time: the clip's length, or 1 s for an empty state and for a
    // clip of no length (a held pose).
    double Duration() const { return Clip && Clip->Length() > 0.0f ? Clip->Length() : 1.0; }
};

// Moves a layer to To when Trigger is set while the layer is in From (or in any state).
struct TriggerTransition
{
    static constexpr int ANY_STATE = -1;

    int Trigger = 0; // index into AnimatorController::Triggers
    int From = ANY_STATE;
    int To = 0;
};

struct AnimatorLayer
{
    std::string Name;
    int DefaultState = 0;
    std::vector<AnimatorState> States;
    // Checked in this order; the first whose trigger is set and whose From matches is taken.
    std::vector<TriggerTransition> Transitions;

    // Index of the state named name, or -1.
    int FindState(std::string_view name) const;
};

// A parsed animation controller (animations/<name>.json): layers of states and their transitions, and the
// triggers that drive them. Shared, read-only, by every Animator that uses it; AnimationLibrary loads it.
struct AnimatorController
{
    std::string Name;
    std::string Source; // the file, for messages
    std::vector<std::string> Triggers;
    std::vector<AnimatorLayer> Layers;

    // Index of the trigger named name, or -1.
    int FindTrigger(std::string_view name) const;

    // True the first time a given misuse of this controller is reported (an unknown state or trigger).
    bool FirstReport(const std::string& key) const { return Reported.insert(key).second; }

    mutable std::set<std::string> Reported;
};

} // namespace Engine
