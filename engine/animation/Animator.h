#pragma once

#include "engine/animation/AnimationDriver.h"
#include "engine/animation/AnimatorController.h"
#include "engine/scene/TypeRegistry.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// Plays an animation controller on its object: per layer one current state whose clip advances with the
// animator's speed times the state's speed, moves on by exit times and triggers, and fires the clip's
// events on this object's components.
//
// Scene fields: "controller" (asset name, animations/<name>.json), "speed" [1].
// Switching the component off pauses it where it is; deactivating its object puts every layer back in its
// default state and clears the triggers, so a reactivated object starts over. A controller that failed to load
// leaves the animator inert: every call is safe and does nothing.
class Animator : public AnimationDriver
{
    ENGINE_COMPONENT("Animator")
public:
    // Play's normalizedTime when none is given: a different state starts from its beginning, the current
    // one goes on undisturbed.
    static constexpr float CONTINUE_IF_CURRENT = -std::numeric_limits<float>::infinity();

    static void Reflect(TypeBuilder<Animator>& type);

    // Loads the named controller and puts every layer in its default state; "" removes the controller.
    void SetController(std::string_view name);
    // Uses a controller built or loaded elsewhere (nullptr removes it).
    void SetController(std::shared_ptr<const AnimatorController> controller);

    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    const std::string& ControllerName() const { return _controllerName; }

    // Switches layer to stateName. With a normalizedTime (0 = start, 1 = end of one pass) the state plays
    // from there even if it is the current one. The new state is sampled at the next animation step.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = CONTINUE_IF_CURRENT);
    // Sets a trigger; it stays set until a transition takes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Multiplier of every layer's pace (1 normal, 0 holds; negative values hold too).
    float Speed() const { return _speed; }

    void SetSpeed(float speed)
    {
        Rise();
        _speed = speed;
    }

    int LayerCount() const { return static_cast<int>(_layers.size()); }

    // Name of the layer's current state; "" when the animator is inert or the layer does not exist.
    std::string_view CurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view stateName, int layer = 0) const;
    // Time in the current state over the length of one pass; past 1 once played through (the integer part
    // counts the passes of a looping state).
    float NormalizedTime(int layer = 0) const;
    // Seconds since the layer's current state began, at the state's own pace (0 for a layer that does not exist).
    double StateTime(int layer = 0) const;
    bool HasState(std::string_view stateName, int layer = 0) const;

protected:
    void OnDriverDisable(bool objectDeactivated) override;
    void OnDriverEnable() override;

    bool WantsUpdates() const override { return _controller != nullptr; }

    void Advance(float dt) override;
    bool StillHeld() override;
    void MakeUp(float dt, uint64_t count) override;

private:
    // What a step reads comes first, in one cache line of its own.
    struct alignas(64) LayerPlayback
    {
        double Time = 0.0; // seconds since the state began (at the state's own speed)
        double ExitAt = std::numeric_limits<double>::infinity(); // Time at which the exit transition fires
        // The state's clip and pace, copied as it is entered: a step reads the controller only to change state.
        const AnimationClip* Clip = nullptr;
        double ClipLength = 0.0;
        double Passes = 0.0; // whole passes of a looping clip at the last sample
        float Speed = 1.0f;
        int State = 0;
        std::optional<float> SampledAt; // clip time last written, so a held pose is not rewritten
        bool AtStart = true;            // the next step includes the start instant, for events at exactly the start
        bool Loop = false;
        bool HasCurves = false; // of Clip
        bool HasEvents = false; // of Clip
        bool Bound = false;
        ClipBindings Targets;
        HeldProbes Probes; // of Clip on Targets
    };

    void Use(std::shared_ptr<const AnimatorController> controller);
    void ResetToDefaults();
    void Enter(size_t layer, int state, double normalizedTime);
    // One layer's step; false when a handler changed this animator and the whole step must end.
    bool AdvanceLayer(const AnimatorController& controller, size_t layer, double dt, uint64_t epoch);
    // The same step where it changes nothing but the playback (most steps of most animators); false, with nothing
    // changed, where AdvanceLayer is needed.
    bool QuietStep(LayerPlayback& playback, double dt);
    // After a quiet step: rests where the steps to come would be quiet too (no exit or event ahead, and a pose
    // sampled where it was, or held by its objects).
    void RestIfQuietAhead();
    bool TakeTriggerTransition(const AnimatorLayer& data, size_t layer);
    const AnimatorLayer* LayerData(int layer) const;
    void WarnOnce(const std::string& what) const;

    std::string _controllerName;
    std::shared_ptr<const AnimatorController> _controller;
    std::vector<LayerPlayback> _layers;
    std::vector<bool> _triggers;
    bool _anyTriggerSet = false;
    float _speed = 1.0f;
    bool _advancing = false;                                         // within Advance
    std::vector<std::shared_ptr<const AnimatorController>> _retired; // replaced within Advance, kept until it ends
};

} // namespace Engine
