#pragma once

#include "engine/scene/FrameSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine
{

class Runtime;
class AnimationDriver;
class GameObject;
class HeldProbes;

// The time after count steps of time = time + step, each rounded as a double sum is, the same double the steps
// give one by one. Where each step of a run rounds alike (within one binade of time, no tie), the run is added in
// one go; elsewhere a step is taken by itself.
double SteppedSum(double time, double step, uint64_t count);

// Advances the animators and clip players that have something to play, once a frame (step 7 of the frame
// order in Runtime.h). A component is held only while it is enabled on an active object and has a
// controller or a playing clip, so idle and disabled ones cost nothing per frame.
class AnimationSystem : public FrameSystem
{
public:
    explicit AnimationSystem(Runtime& runtime);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Advances every held animator and clip player by scaledDt seconds, in the order they joined. Ones that
    // join during the update start with the next one; ones that leave are skipped from then on.
    void Update(float scaledDt);

    void Advance(float scaledDt) override { Update(scaledDt); }

    // How many animators and clip players are held now.
    size_t ActiveCount() const { return _drivers.size() - _holes; }

    // How many of them rest now (see AnimationDriver::Rest).
    size_t RestingCount() const { return _resting; }

private:
    friend class AnimationDriver;

    // How a held driver is passed at an update.
    enum class Pass : uint8_t
    {
        Step, // advanced
        Rest, // not advanced: its steps change nothing but its playback
        Held, // not advanced while its pose is still held, asked at each update
    };

    struct Entry
    {
        AnimationDriver* Driver = nullptr;  // null where one left
        GameObject* Object = nullptr;       // its object
        const HeldProbes* Probes = nullptr; // of the pose it holds, while Held
        Pass How = Pass::Step;
    };

    // A run of updates of one scaled time, from update First up to the next run's First.
    struct Run
    {
        float Dt = 0.0f;
        uint64_t First = 0;
    };

    void Add(AnimationDriver& driver);
    void Remove(AnimationDriver& driver);
    void Compact();
    // Notes the scaled time of the update under way, kept while any driver rests.
    void NoteRun(float scaledDt);
    // Brings every resting driver's playback up to now, so that the runs before can go.
    void SettleAll();

    // The first update a driver at slot has not been passed over in yet.
    uint64_t NextUnpassed(int32_t slot) const { return _updating && slot < _cursor ? _update + 1 : _update; }

    // Calls makeUp(dt, count) for the updates first..end-1, a run at a time, in order.
    template <class MakeUp>
    void ForEachRun(uint64_t first, uint64_t end, MakeUp&& makeUp) const
    {
        for (size_t r = 0; r < _runs.size() && first < end; ++r)
        {
            const uint64_t runEnd = r + 1 < _runs.size() ? _runs[r + 1].First : _update + 1;
            if (first < runEnd)
            {
                const uint64_t to = runEnd < end ? runEnd : end;
                makeUp(_runs[r].Dt, to - first);
                first = to;
            }
        }
    }

    Runtime& _runtime;
    std::vector<Entry> _drivers; // compacted after each update
    size_t _holes = 0;
    uint64_t _update = 0; // the number of the update under way, or of the next one between updates
    int32_t _cursor = 0;  // the slot being advanced, within an update
    bool _updating = false;
    bool _mayRest = false;  // a world that is never drawn
    size_t _resting = 0;    // drivers resting now
    std::vector<Run> _runs; // the updates since the oldest rest began
};

} // namespace Engine
