#include "engine/animation/Animator.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

namespace
{

// Exit transitions taken in one step, at most: states whose exits lead round in a circle at time 0 would
// otherwise never let the step end.
constexpr int MAX_EXITS_PER_STEP = 8;

} // namespace

void Animator::Reflect(TypeBuilder<Animator>& type)
{
    // Both fields go through the setters, so a controller name read from a scene loads the asset
    // and builds the layers.
    type.Custom("controller", [](Animator& a, const FieldValue& v) { a.SetController(v.AsString()); })
        .Custom("speed", [](Animator& a, const FieldValue& v) { a.SetSpeed(v.AsFloat()); });
}

void Animator::SetController(std::string_view name)
{
    Use(name.empty() ? nullptr : AnimationLibrary::LoadController(name));
    // Kept when loading failed too, for the messages of later calls.
    _controllerName = std::string(name);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    // The name has to be read before the pointer is moved from below.
    _controllerName = controller ? controller->Name : std::string();
    Use(std::move(controller));
}

void Animator::Use(std::shared_ptr<const AnimatorController> controller)
{
    Rise();
    if (_advancing && _controller)
    {
        _retired.push_back(std::move(_controller));
    }
    _controller = std::move(controller);
    ResetToDefaults();
    MarkPlaybackChanged();
    RefreshMembership();
}

// Sizes _layers and _triggers to the controller, so an index checked against one is valid in the
// other. Without a controller both end up empty.
void Animator::ResetToDefaults()
{
    _layers.clear();
    _triggers.clear();
    _anyTriggerSet = false;
    if (!_controller)
    {
        return;
    }
    _triggers.assign(_controller->Triggers.size(), false);
    _layers.resize(_controller->Layers.size());
    for (size_t i = 0; i < _layers.size(); ++i)
    {
        // Room for the largest clip of the layer now, as the object is built, rather than at its first play.
        size_t tracks = 0;
        for (const AnimatorState& state : _controller->Layers[i].States)
        {
            tracks = std::max(tracks, state.Clip ? state.Clip->TrackCount() : size_t{0});
        }
        _layers[i].Targets.reserve(tracks);
        Enter(i, _controller->Layers[i].DefaultState, 0.0);
    }
}

void Animator::Enter(size_t layer, int state, double normalizedTime)
{
    const AnimatorState& data = _controller->Layers[layer].States[static_cast<size_t>(state)];
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0)
    {
        normalizedTime = 0.0;
    }
    const double duration = data.Duration();
    LayerPlayback& playback = _layers[layer];
    playback.State = state;
    playback.Clip = data.Clip.get();
    playback.HasCurves = data.Clip && data.Clip->HasCurves();
    playback.HasEvents = data.Clip && !data.Clip->Events().empty();
    playback.Speed = data.Speed;
    playback.Loop = data.Loop();
    playback.ClipLength = data.Clip ? data.Clip->Length() : 0.0;
    playback.Passes = 0.0;
    playback.Time = normalizedTime * duration;
    playback.AtStart = true;
    playback.Bound = false;
    playback.Targets.clear();
    playback.Probes.Clear();
    playback.SampledAt.reset();
    playback.ExitAt = std::numeric_limits<double>::infinity();
    if (data.Exit)
    {
        double exitAt = data.Exit->ExitTime;
        if (data.Loop() && exitAt < 1.0)
        {
            // Below one pass, the exit time is a point within each pass: the next one from where play begins.
            exitAt += std::floor(normalizedTime);
            if (exitAt < normalizedTime)
            {
                exitAt += 1.0;
            }
        }
        playback.ExitAt = exitAt * duration;
    }
}

const AnimatorLayer* Animator::LayerData(int layer) const
{
    if (!_controller || layer < 0 || static_cast<size_t>(layer) >= _controller->Layers.size())
    {
        return nullptr;
    }
    return &_controller->Layers[static_cast<size_t>(layer)];
}

// The set of reported messages lives in the shared controller, so a misuse is logged once for all
// its animators, naming the first object that met it.
void Animator::WarnOnce(const std::string& what) const
{
    if (_controller && _controller->FirstReport(what))
    {
        Log::Warning("animator on '" + GetGameObject().Path() + "' (controller '" + _controllerName + "'): " + what);
    }
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    Rise();
    if (!_controller)
    {
        return;
    }
    const AnimatorLayer* data = LayerData(layer);
    if (!data)
    {
        WarnOnce("no layer " + std::to_string(layer) + " to play '" + std::string(stateName) + "' on");
        return;
    }
    const int state = data->FindState(stateName);
    if (state < 0)
    {
        WarnOnce("no state '" + std::string(stateName) + "' on layer " + std::to_string(layer));
        return;
    }
    LayerPlayback& playback = _layers[static_cast<size_t>(layer)];
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        if (playback.State == state)
        {
            return;
        }
        normalizedTime = 0.0f;
    }
    Enter(static_cast<size_t>(layer), state, normalizedTime);
    MarkPlaybackChanged();
}

void Animator::SetTrigger(std::string_view name)
{
    Rise();
    if (!_controller)
    {
        return;
    }
    const int index = _controller->FindTrigger(name);
    if (index < 0)
    {
        WarnOnce("no trigger '" + std::string(name) + "'");
        return;
    }
    _triggers[static_cast<size_t>(index)] = true;
    _anyTriggerSet = true;
}

void Animator::ResetTrigger(std::string_view name)
{
    Rise();
    if (!_controller)
    {
        return;
    }
    const int index = _controller->FindTrigger(name);
    if (index < 0)
    {
        WarnOnce("no trigger '" + std::string(name) + "'");
        return;
    }
    _triggers[static_cast<size_t>(index)] = false;
    _anyTriggerSet = std::find(_triggers.begin(), _triggers.end(), true) != _triggers.end();
}

std::string_view Animator::CurrentStateName(int layer) const
{
    const AnimatorLayer* data = LayerData(layer);
    if (!data)
    {
        return {};
    }
    return data->States[static_cast<size_t>(_layers[static_cast<size_t>(layer)].State)].Name;
}

bool Animator::IsInState(std::string_view stateName, int layer) const
{
    // The layer is checked first because a missing one has the name "", which would match an empty
    // stateName.
    return LayerData(layer) && CurrentStateName(layer) == stateName;
}

float Animator::NormalizedTime(int layer) const
{
    // A resting animator's time is made up first (which changes nothing else of it).
    const_cast<Animator*>(this)->Settle();
    const AnimatorLayer* data = LayerData(layer);
    if (!data)
    {
        return 0.0f;
    }
    const LayerPlayback& playback = _layers[static_cast<size_t>(layer)];
    return static_cast<float>(playback.Time / data->States[static_cast<size_t>(playback.State)].Duration());
}

double Animator::StateTime(int layer) const
{
    const_cast<Animator*>(this)->Settle();
    return LayerData(layer) ? _layers[static_cast<size_t>(layer)].Time : 0.0;
}

bool Animator::HasState(std::string_view stateName, int layer) const
{
    const AnimatorLayer* data = LayerData(layer);
    return data && data->FindState(stateName) >= 0;
}

void Animator::OnDriverDisable(bool objectDeactivated)
{
    if (objectDeactivated)
    {
        ResetToDefaults();
    }
}

void Animator::OnDriverEnable()
{
    // Whatever moved the animated objects while the animator was off is overwritten at the next step.
    for (LayerPlayback& playback : _layers)
    {
        playback.SampledAt.reset();
    }
}

// Takes at most one transition and consumes its trigger, so a later layer in the same step no
// longer sees it. A trigger that matches nothing stays set. To may be the current state, which
// then restarts.
bool Animator::TakeTriggerTransition(const AnimatorLayer& data, size_t layer)
{
    const int current = _layers[layer].State;
    for (const TriggerTransition& t : data.Transitions)
    {
        if (_triggers[static_cast<size_t>(t.Trigger)] && (t.From == TriggerTransition::ANY_STATE || t.From == current))
        {
            _triggers[static_cast<size_t>(t.Trigger)] = false;
            _anyTriggerSet = std::find(_triggers.begin(), _triggers.end(), true) != _triggers.end();
            Enter(layer, t.To, 0.0);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float dt)
{
    if (!_controller)
    {
        return;
    }
    const double step = static_cast<double>(dt) * std::max(_speed, 0.0f);
    // Most steps change nothing but the playback and call nobody: they need none of what follows.
    if (_layers.size() == 1 && !_anyTriggerSet && QuietStep(_layers[0], step))
    {
        if (MayRest())
        {
            RestIfQuietAhead();
        }
        return;
    }
    // Handlers may replace the controller; Use keeps the one this step began with in _retired until the step
    // ends. The animator itself outlives the step: objects and components are deleted at the end of a frame.
    const AnimatorController* controller = _controller.get();
    struct StepGuard
    {
        Animator& Self;

        explicit StepGuard(Animator& self)
            : Self(self)
        {
            Self._advancing = true;
        }

        ~StepGuard()
        {
            Self._advancing = false;
            Self._retired.clear();
        }

        StepGuard(const StepGuard&) = delete;
        StepGuard& operator=(const StepGuard&) = delete;
    } guard(*this);
    const uint64_t epoch = PlaybackEpoch();
    // As many as the controller has; a handler that changes that ends the step first.
    for (size_t layer = 0; layer < _layers.size(); ++layer)
    {
        if (!AdvanceLayer(*controller, layer, step, epoch))
        {
            return;
        }
    }
}

void Animator::RestIfQuietAhead()
{
    const LayerPlayback& playback = _layers[0];
    if (playback.ExitAt != std::numeric_limits<double>::infinity() || playback.HasEvents)
    {
        return;
    }
    if (!playback.Clip || !playback.HasCurves)
    {
        Rest(); // nothing sampled
        return;
    }
    // From here on forward, sampled at one clip time, which the quiet step just sampled: a clip of no length, or
    // one that does not loop played to its end. Nothing is written again, whatever the objects hold.
    const bool forward = playback.Speed >= 0.0f;
    if (playback.ClipLength <= 0.0 || (!playback.Loop && forward && playback.Time >= playback.ClipLength))
    {
        Rest();
        return;
    }
    if (forward && playback.Time >= 0.0 && playback.Probes.Valid())
    {
        Rest(&playback.Probes);
    }
}

bool Animator::StillHeld()
{
    // Rests on only as long as its probes can tell.
    LayerPlayback& playback = _layers[0];
    return playback.Clip->AlreadyHeld(GetGameObject(), playback.Targets, playback.Probes) && playback.Probes.Valid();
}

void Animator::MakeUp(float dt, uint64_t count)
{
    // What count quiet steps of dt make of the playback (see QuietStep; the first of them, before it rested,
    // has left AtStart false).
    LayerPlayback& playback = _layers[0];
    const double step = static_cast<double>(dt) * std::max(_speed, 0.0f);
    playback.Time = SteppedSum(playback.Time, step * playback.Speed, count);
    if (playback.Clip && playback.HasCurves)
    {
        // The sample time is the time's alone; passes only spares work.
        playback.SampledAt = SteppedClipSampleTime(playback.ClipLength, playback.Loop, playback.Time, playback.Passes);
    }
}

bool Animator::QuietStep(LayerPlayback& playback, double dt)
{
    // The step of AdvanceLayer for a layer that stays in its state and calls nothing of anyone's: no exit is
    // reached, no events, and a pose that is sampled where it was or still held by its objects. Anything else is
    // left to AdvanceLayer, from the playback as it was.
    const double to = playback.Time + dt * playback.Speed;
    if (playback.ExitAt <= to || playback.HasEvents)
    {
        return false;
    }
    double passes = playback.Passes;
    float t = 0.0f;
    const bool sampling = playback.Clip && playback.HasCurves;
    if (sampling)
    {
        if (!playback.Bound)
        {
            return false;
        }
        t = SteppedClipSampleTime(playback.ClipLength, playback.Loop, to, passes);
        if (playback.SampledAt != t && !playback.Clip->AlreadyHeld(GetGameObject(), playback.Targets, playback.Probes))
        {
            return false;
        }
    }
    playback.Time = to;
    playback.AtStart = false;
    if (sampling)
    {
        playback.Passes = passes;
        playback.SampledAt = t;
    }
    return true;
}

bool Animator::AdvanceLayer(const AnimatorController& controller, size_t layer, double dt, uint64_t epoch)
{
    if (_anyTriggerSet)
    {
        TakeTriggerTransition(controller.Layers[layer], layer);
    }
    double remaining = dt;
    for (int exits = 0;; ++exits)
    {
        LayerPlayback& playback = _layers[layer];
        __builtin_prefetch(playback.Clip); // read once the new time is known
        const float speed = playback.Speed;
        const double from = playback.Time;
        const bool includeFrom = playback.AtStart;
        double to = from + remaining * speed;
        const bool exiting = exits < MAX_EXITS_PER_STEP && playback.ExitAt <= to;
        if (exiting)
        {
            // The rest of the step goes to the next state.
            to = std::max(playback.ExitAt, from);
            remaining = speed > 0.0f ? std::max(0.0, remaining - (to - from) / speed) : remaining;
        }
        playback.Time = to;
        playback.AtStart = false;

        if (const AnimationClip* clip = playback.Clip)
        {
            if (playback.HasCurves)
            {
                if (!playback.Bound)
                {
                    clip->Bind(GetGameObject(), playback.Targets);
                    playback.Probes.Clear();
                    playback.Bound = true;
                }
                const float t = SteppedClipSampleTime(playback.ClipLength, playback.Loop, to, playback.Passes);
                if (playback.SampledAt != t)
                {
                    playback.SampledAt = t;
                    // A held pose that its objects still hold (windows idling, mostly) has nothing to write.
                    if (!clip->AlreadyHeld(GetGameObject(), playback.Targets, playback.Probes) &&
                        !SampleClip(*clip, playback.Targets, t, epoch))
                    {
                        return false;
                    }
                }
            }
            if (playback.HasEvents && !FireEvents(*clip, playback.ClipLength > 0.0 ? playback.ClipLength : 1.0,
                                                  playback.Loop, from, to, includeFrom, epoch))
            {
                return false;
            }
        }
        if (!exiting)
        {
            return true;
        }
        Enter(layer, controller.Layers[layer].States[static_cast<size_t>(playback.State)].Exit->To, 0.0);
    }
}

} // namespace Engine
