#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine
{

class AnimationSystem;

// Base of the components the animation system advances (Animator, SimpleAnimation): membership in the
// system while enabled and worth advancing, and the shared playhead rules for sampling and events.
//
// Events fire when the playhead crosses their time: in (from, to], or [from, to] on the first step of a
// state, so an event at 0 fires when a state starts; on a looping clip once on every pass. They call the
// handlers of that name on the components of this object (TypeBuilder::Event). A handler may play, stop,
// disable or destroy: the step then ends for this component, and nothing it held is touched again.
class AnimationDriver : public Component
{
public:
    ~AnimationDriver() override;

    // Whether it rests now (see Rest): nothing a game can tell apart, but for this.
    bool Resting() const { return _resting; }

protected:
    // Called after the base's own bookkeeping when the component is enabled on an active object.
    virtual void OnDriverEnable() {}

    // Called when the component stops running; objectDeactivated tells a deactivated object from a disabled
    // or destroyed component.
    virtual void OnDriverDisable(bool /*objectDeactivated*/) {}

    // Whether there is anything to advance (a loaded controller, a playing clip).
    virtual bool WantsUpdates() const = 0;
    // One animation step of dt seconds of scaled time.
    virtual void Advance(float dt) = 0;

    // Resting, in a world that is never drawn: a driver whose steps would change nothing but its own playback (a
    // clip played to its end, nothing sampled, a pose its objects still hold) is not advanced. The updates it
    // rested through are made up (MakeUp, a run of one scaled time at a time) whenever anything reads or changes
    // its playback: such a reader calls Settle, such a change Rise. Rest is called from within Advance, after
    // a step. Given the valid probes of a held pose, it is asked at each update whether the pose is still held
    // (by the probes, or StillHeld where they cannot tell) and rises before a step when it is not.
    void Rest(const HeldProbes* held = nullptr);
    void Rise();
    void Settle();
    // Whether Rest may be called now.
    bool MayRest() const;

    // Whether the step of this update would still change nothing (a held pose's objects still hold it).
    virtual bool StillHeld() { return true; }

    // Makes up count updates of dt seconds each, in order, as the steps would have left the playback.
    virtual void MakeUp(float /*dt*/, uint64_t /*count*/) {}

    // Joins or leaves the system after what WantsUpdates says may have changed.
    void RefreshMembership();

    // Marks a change of what plays, made from outside the running step (Play, Stop, a new controller).
    void MarkPlaybackChanged() { ++_playbackEpoch; }

    uint64_t PlaybackEpoch() const { return _playbackEpoch; }

    // Writes the clip at clip time t; false when the step must end (see the class comment).
    bool SampleClip(const AnimationClip& clip, const ClipBindings& targets, float t, uint64_t epoch);
    // Fires the events crossed from `from` to `to` (seconds since the state began; passes of `duration`
    // seconds when looping); false when the step must end.
    bool FireEvents(const AnimationClip& clip, double duration, bool loop, double from, double to, bool includeFrom,
                    uint64_t epoch);

private:
    friend class AnimationSystem;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    // Leaves the system; settle makes up what it rested through first.
    void Leave(bool settle);
    // Stops resting, without making up anything.
    void StopResting();
    // Passed over at update by the system without a step, as an object destroyed this frame is.
    void PassOver(uint64_t update);
    // Whether this component may go on with a step that began at epoch; reads nothing of a deleted one.
    static bool StillRunning(const Handle<AnimationDriver>& self, uint64_t epoch);

    AnimationSystem* _system = nullptr;
    int32_t _slot = -1;
    bool _running = false; // between OnEnable and OnDisable
    bool _resting = false;
    uint64_t _restFrom = 0; // the first update not yet made up, while resting
    uint64_t _playbackEpoch = 0;
};

// Time within the clip at which a state that began `time` seconds ago samples it.
float ClipSampleTime(const AnimationClip& clip, double time);
// The same for a player that steps one state on: passes holds the count of whole passes of a looping clip from
// the last call (0 to begin with), which spares the division while it stays right. The clip is given by its
// length and whether it loops, which the player keeps at hand.
float ClipSampleTime(double length, bool loop, double time, double& passes);

// ClipSampleTime for the steps of most frames, inline: within the first pass, past the end of a clip that does
// not loop, or in the pass the last call found. Anything else goes to ClipSampleTime, with the same outcome.
inline float SteppedClipSampleTime(double length, bool loop, double time, double& passes)
{
    if (length > 0.0)
    {
        if (!loop)
        {
            return static_cast<float>(time < 0.0 ? 0.0 : (length < time ? length : time));
        }
        if (time >= 0.0 && time < length)
        {
            passes = 0.0;
            return static_cast<float>(time);
        }
        const double n = passes;
        if (time >= 0.0 && n >= 0.0 && n < 0x1p28)
        {
            const double rest = time - n * length;
            if (rest >= 0.0 && rest < length)
            {
                return static_cast<float>(rest);
            }
        }
    }
    return ClipSampleTime(length, loop, time, passes);
}

} // namespace Engine
