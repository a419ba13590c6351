#include "engine/animation/AnimationDriver.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Engine
{

namespace
{

// A tiny looping clip under a long frame would fire its events thousands of times; past this many passes
// in one step only the last ones fire.
constexpr double MAX_PASSES_PER_STEP = 64.0;

void WarnNoReceiver(const AnimationClip& clip, const AnimationEvent& event, const GameObject& object)
{
    if (clip.FirstReport("event " + event.FunctionName))
    {
        Log::Warning("animation event '" + event.FunctionName + "' of clip '" + clip.Name() + "' (" + clip.Source() +
                     "): no component of '" + object.Path() + "' handles it");
    }
}

// std::fmod(time, length) for a length of float precision, without fmod's bit-by-bit loop, which grows with
// the number of passes. The remainder time - n·length is exact for the right n (fmod's result always is), and
// n·length is exact while n has fewer than 29 bits; any other n leaves the difference outside [0, length).
// passes is a guess of n, kept by the caller from its last step (the same pass or the next one, mostly), and
// comes back as n.
double PassRemainder(double time, double length, double& passes)
{
    if (time < length)
    {
        passes = 0.0;
        return time; // within the first pass, as fmod gives it
    }
    double rest = 0.0;
    auto at = [&](double n) {
        if (!(n >= 0.0 && n < 0x1p28))
        {
            return false;
        }
        rest = time - n * length;
        if (rest >= 0.0 && rest < length)
        {
            passes = n;
            return true;
        }
        return false;
    };
    const double guess = passes;
    if (at(guess) || at(guess + 1.0))
    {
        return rest;
    }
    // time / length puts n within one of the right one.
    const double estimate = std::floor(time / length);
    if (at(estimate) || at(estimate - 1.0) || at(estimate + 1.0))
    {
        return rest;
    }
    passes = 0.0;
    return std::fmod(time, length);
}

} // namespace

float ClipSampleTime(const AnimationClip& clip, double time)
{
    double passes = 0.0;
    return ClipSampleTime(clip.Length(), clip.Loop(), time, passes);
}

float ClipSampleTime(double length, bool loop, double time, double& passes)
{
    if (length <= 0.0)
    {
        return 0.0f;
    }
    if (loop)
    {
        return static_cast<float>(PassRemainder(std::max(time, 0.0), length, passes));
    }
    return static_cast<float>(std::clamp(time, 0.0, length));
}

AnimationDriver::~AnimationDriver()
{
    // What it rested through goes with it.
    Leave(false);
}

void AnimationDriver::OnEnable()
{
    _running = true;
    MarkPlaybackChanged();
    OnDriverEnable();
    RefreshMembership();
}

void AnimationDriver::OnDisable()
{
    _running = false;
    MarkPlaybackChanged();
    // A switched off animator keeps its time, to go on from there.
    Leave(true);
    OnDriverDisable(!GetGameObject().ActiveInHierarchy());
}

void AnimationDriver::OnDestroy()
{
    _running = false;
    Leave(true);
}

void AnimationDriver::Leave(bool settle)
{
    if (settle)
    {
        Rise();
    }
    StopResting();
    if (_system)
    {
        _system->Remove(*this);
    }
}

bool AnimationDriver::MayRest() const
{
    return _system && _system->_mayRest && _system->_updating;
}

void AnimationDriver::Rest(const HeldProbes* held)
{
    assert(MayRest());
    if (!_resting)
    {
        _resting = true;
        ++_system->_resting;
    }
    // Called from its own step: this update is done.
    _restFrom = _system->_update + 1;
    AnimationSystem::Entry& entry = _system->_drivers[static_cast<size_t>(_slot)];
    entry.How = held ? AnimationSystem::Pass::Held : AnimationSystem::Pass::Rest;
    entry.Probes = held;
}

void AnimationDriver::Settle()
{
    if (!_resting)
    {
        return;
    }
    const uint64_t end = _system->NextUnpassed(_slot);
    if (_restFrom < end)
    {
        _system->ForEachRun(_restFrom, end, [this](float dt, uint64_t count) { MakeUp(dt, count); });
        _restFrom = end;
    }
}

void AnimationDriver::PassOver(uint64_t update)
{
    if (_restFrom < update)
    {
        _system->ForEachRun(_restFrom, update, [this](float dt, uint64_t count) { MakeUp(dt, count); });
    }
    _restFrom = update + 1;
}

void AnimationDriver::Rise()
{
    Settle();
    StopResting();
}

void AnimationDriver::StopResting()
{
    if (_resting)
    {
        _resting = false;
        --_system->_resting;
        _system->_drivers[static_cast<size_t>(_slot)] = {this, &GetGameObject(), nullptr, AnimationSystem::Pass::Step};
    }
}

void AnimationDriver::RefreshMembership()
{
    const bool wanted = _running && WantsUpdates();
    if (wanted && !_system)
    {
        GetRuntime().System<AnimationSystem>().Add(*this);
    }
    else if (!wanted)
    {
        Leave(true);
    }
}

bool AnimationDriver::StillRunning(const Handle<AnimationDriver>& self, uint64_t epoch)
{
    const AnimationDriver* driver = self.Get();
    return driver && driver->_running && driver->_playbackEpoch == epoch && !driver->GetGameObject().IsDestroyMarked();
}

bool AnimationDriver::SampleClip(const AnimationClip& clip, const ClipBindings& targets, float t, uint64_t epoch)
{
    if (!clip.SamplingCallsOut())
    {
        // Transform writes run nothing of anyone's, so this driver is as it was.
        clip.Sample(GetGameObject(), targets, t);
        return true;
    }
    const Handle<AnimationDriver> self(this);
    clip.Sample(GetGameObject(), targets, t);
    // An "active" curve or a property setter may have switched this object off.
    return StillRunning(self, epoch);
}

bool AnimationDriver::FireEvents(const AnimationClip& clip, double duration, bool loop, double from, double to,
                                 bool includeFrom, uint64_t epoch)
{
    const std::vector<AnimationEvent>& events = clip.Events();
    if (events.empty() || to < from || (to == from && !includeFrom))
    {
        return true;
    }
    const Handle<AnimationDriver> self(this);
    GameObject& object = GetGameObject();
    auto crossed = [&](double t) {
        return (t > from || (includeFrom && t == from)) && t <= to;
    };
    auto fire = [&](const AnimationEvent& event) {
        if (SendEvent(object, event.FunctionName, event.Argument) == 0)
        {
            WarnNoReceiver(clip, event, object);
        }
        return StillRunning(self, epoch);
    };

    if (!loop || duration <= 0.0)
    {
        for (const AnimationEvent& event : events)
        {
            if (crossed(event.Time) && !fire(event))
            {
                return false;
            }
        }
        return true;
    }
    // Passes k = floor(time / duration); an event at e fires at k * duration + e of every pass crossed.
    // Events are in time order within a pass, so the firing order follows the playhead.
    if (to - from > MAX_PASSES_PER_STEP * duration)
    {
        from = to - MAX_PASSES_PER_STEP * duration;
        includeFrom = false;
    }
    const double firstPass = std::floor(from / duration);
    const double lastPass = std::floor(to / duration);
    for (double pass = std::max(firstPass, 0.0); pass <= lastPass; pass += 1.0)
    {
        for (const AnimationEvent& event : events)
        {
            if (crossed(pass * duration + event.Time) && !fire(event))
            {
                return false;
            }
        }
    }
    return true;
}

} // namespace Engine
