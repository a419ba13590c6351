/*
 * Stores keyframed curves grouped by target object and writes their values to live objects at a
 * given clip time. AddCurve builds three arrays linked by index: tracks, one per distinct path,
 * their runs of channels, and the curves behind them. Bind resolves the paths into targets that
 * are matched to tracks by position, so it belongs after the last AddCurve. Sample writes a pose,
 * and AlreadyHeld walks the same tracks to tell whether that write would change anything, so the
 * two must treat each property kind alike. KeepProbes turns a positive answer into addresses the
 * next test can read directly.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Engine
{

// A negative length becomes 0, which keeps the range [0, _length] valid for the clamp in Sample.
AnimationClip::AnimationClip(std::string name, float lengthSeconds, bool loop, std::string source)
    : _length(std::max(lengthSeconds, 0.0f))
    , _loop(loop)
    , _name(std::move(name))
    , _source(std::move(source))
{}

// Finds the track of path or appends an empty one. The reference points into _tracks, so it holds
// only until the next track is appended.
AnimationClip::Track& AnimationClip::TrackFor(const std::string& path)
{
    for (Track& track : _tracks)
    {
        if (track.Path == path)
        {
            return track;
        }
    }
    Track track;
    track.Path = path;
    track.Self = path.empty();
    // A new track starts at the end of _channels, so its first channel is appended and no other
    // track has to move.
    track.FirstChannel = static_cast<uint32_t>(_channels.size());
    _tracks.push_back(std::move(track));
    return _tracks.back();
}

// Adding the same property of one path twice is not rejected: both channels stay, and in Sample
// the later one overwrites the value of the earlier.
bool AnimationClip::AddCurve(std::string path, std::string property, AnimationCurve curve)
{
    const std::optional<PropertyTarget> target = AnimationProperties::Find(property);
    if (!target)
    {
        return false;
    }
    // "." is another spelling of the animated object itself. It is folded into "" before the
    // lookup so that both spellings share one track.
    if (path == ".")
    {
        path.clear();
    }
    Track& track = TrackFor(path);
    // The new channel goes after the track's others; the tracks after it move up by one.
    const uint32_t at = track.FirstChannel + track.Channels;
    // The curve's index is the current size of _curves because the curve itself is appended at the
    // end of this function. Value is filled in for a varying curve too, but has meaning only when
    // Constant is set.
    _channels.insert(_channels.begin() + at,
                     Channel{target->Kind, curve.Constant(), curve.Evaluate(0.0f),
                             static_cast<uint32_t>(_curves.size()), target->Setter, target->Holds, target->HeldAt});
    const bool angle = target->Kind == PropertyKind::EulerX || target->Kind == PropertyKind::EulerY ||
                       target->Kind == PropertyKind::EulerZ;
    // One such channel rules out the held test for the whole clip, and nothing sets the flag back.
    if (!curve.Constant() || angle || (target->Kind == PropertyKind::Custom && !target->Holds))
    {
        _mayBeHeld = false;
    }
    ++track.Channels;
    for (Track& other : _tracks)
    {
        // With track A at channels 0 and 1 and track B starting at 2, a third channel for A goes
        // in at 2 and B must start at 3. The comparison includes equality for exactly this case.
        if (&other != &track && other.FirstChannel >= at)
        {
            ++other.FirstChannel;
        }
    }
    switch (target->Kind)
    {
        case PropertyKind::PositionX:
        case PropertyKind::PositionY:
        case PropertyKind::PositionZ:
            track.Position = true;
            break;
        case PropertyKind::EulerX:
        case PropertyKind::EulerY:
        case PropertyKind::EulerZ:
            // Relies on the three Euler kinds being consecutive: EulerX sets bit 1, EulerY 2 and
            // EulerZ 4, so 7 means that no axis is left to the object.
            track.EulerAxes |=
                1u << (static_cast<unsigned>(target->Kind) - static_cast<unsigned>(PropertyKind::EulerX));
            break;
        case PropertyKind::ScaleX:
        case PropertyKind::ScaleY:
        case PropertyKind::ScaleZ:
            track.Scale = true;
            break;
        case PropertyKind::Active:
        case PropertyKind::Custom:
            _callsOut = true;
            break;
    }
    // The moves come last, since path, property and curve are all read above.
    _curves.push_back({std::move(path), std::move(property), *target, std::move(curve)});
    return true;
}

void AnimationClip::AddEvent(AnimationEvent event)
{
    // upper_bound gives the place after events of equal time: with events at 1 and 2 seconds,
    // another at 1 goes between them.
    const auto at = std::upper_bound(_events.begin(), _events.end(), event.Time,
                                     [](float time, const AnimationEvent& e) { return time < e.Time; });
    _events.insert(at, std::move(event));
}

ClipBindings AnimationClip::Bind(GameObject& root) const
{
    ClipBindings targets;
    Bind(root, targets);
    return targets;
}

void AnimationClip::Bind(GameObject& root, ClipBindings& targets) const
{
    targets.clear();
    targets.reserve(_tracks.size());
    for (const Track& track : _tracks)
    {
        GameObject* target = root.Find(track.Path);
        if (!target)
        {
            // The key holds the path but not the root, so a second root that lacks the same path
            // gives no further warning.
            if (FirstReport("path " + track.Path))
            {
                Log::Warning("animation clip '" + _name + "' (" + _source + "): no object '" + track.Path +
                             "' below '" + root.Path() + "'; its curves are skipped");
            }
        }
        // A missing object still takes an entry, since entry i must belong to track i.
        targets.emplace_back(target);
    }
}

// Stops at the first channel whose value differs. Values are compared exactly, and objects that
// are gone are skipped as in Sample, so a clip with nothing to write counts as held.
bool AnimationClip::AlreadyHeld(GameObject& root, const ClipBindings& targets) const
{
    if (!_mayBeHeld)
    {
        return false;
    }
    // The same objects as Sample, and for each channel the test of what Sample would write.
    const size_t count = std::min(targets.size(), _tracks.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Track& track = _tracks[i];
        GameObject* object = track.Self ? &root : targets[i].Get();
        if (!object)
        {
            continue;
        }
        const Transform& transform = object->GetTransform();
        const Channel* const end = _channels.data() + track.FirstChannel + track.Channels;
        for (const Channel* channel = _channels.data() + track.FirstChannel; channel != end; ++channel)
        {
            const float value = channel->Value;
            bool held = false;
            switch (channel->Kind)
            {
                case PropertyKind::PositionX:
                case PropertyKind::PositionY:
                case PropertyKind::PositionZ:
                    // The kind's distance from PositionX is the axis index, so PositionZ reads
                    // component 2. Scale below works the same way.
                    held = transform.LocalPosition()[static_cast<int>(channel->Kind) -
                                                     static_cast<int>(PropertyKind::PositionX)] == value;
                    break;
                case PropertyKind::ScaleX:
                case PropertyKind::ScaleY:
                case PropertyKind::ScaleZ:
                    held = transform.LocalScale()[static_cast<int>(channel->Kind) -
                                                  static_cast<int>(PropertyKind::ScaleX)] == value;
                    break;
                case PropertyKind::Active:
                    // Uses the same 0.5 threshold as Sample, so a value of 0.7 counts as active.
                    held = object->ActiveSelf() == (value >= 0.5f);
                    break;
                case PropertyKind::Custom:
                    // The Holds pointer is not null here, because AddCurve clears _mayBeHeld for a
                    // custom property without one. The function it points to may still be empty,
                    // which counts as not held.
                    held = *channel->Holds && (*channel->Holds)(*object, value);
                    break;
                case PropertyKind::EulerX:
                case PropertyKind::EulerY:
                case PropertyKind::EulerZ:
                    break;
            }
            if (!held)
            {
                return false;
            }
        }
    }
    return true;
}

bool AnimationClip::AlreadyHeld(GameObject& root, const ClipBindings& targets, HeldProbes& probes) const
{
    if (probes._valid)
    {
        // The same objects as the test below, each still the one it was with the components it had: the places
        // it read are still the places, and the test is what they hold now.
        const HeldProbes::Found found = probes.Test(root);
        // A NotHeld answer is final and leaves the probes valid: the places are still right, only
        // their contents differ, so a later step can find the pose held again.
        if (found != HeldProbes::Found::Unsure)
        {
            return found == HeldProbes::Found::Held;
        }
        probes._valid = false;
    }
    if (!AlreadyHeld(root, targets))
    {
        return false;
    }
    KeepProbes(root, targets, probes);
    return true;
}

// Meant to run right after the full test succeeded, as it records places without comparing them.
// The probes become valid only on the last line, so each early return leaves them unusable and the
// next step runs the full test again.
void AnimationClip::KeepProbes(GameObject& root, const ClipBindings& targets, HeldProbes& probes) const
{
    probes._valid = false;
    probes._reachedCount = 0;
    probes._placeCount = 0;
    const size_t count = std::min(targets.size(), _tracks.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Track& track = _tracks[i];
        GameObject* object = track.Self ? &root : targets[i].Get();
        if (!object)
        {
            // Passed over by the test, and it stays absent: a handle that lost its object never finds another.
            continue;
        }
        if (probes._reachedCount == HeldProbes::MAX_REACHED)
        {
            return;
        }
        // The components version is recorded with the object because the addresses taken below are
        // trusted only while it stays the same.
        probes._reached[probes._reachedCount++] = {object, object->ComponentsVersion(), track.Self, targets[i].Id()};
        const Transform& transform = object->GetTransform();
        const Channel* const end = _channels.data() + track.FirstChannel + track.Channels;
        for (const Channel* channel = _channels.data() + track.FirstChannel; channel != end; ++channel)
        {
            HeldProbes::Place place;
            place.Value = channel->Value;
            switch (channel->Kind)
            {
                case PropertyKind::PositionX:
                case PropertyKind::PositionY:
                case PropertyKind::PositionZ:
                    // Keeps the address rather than the number, so that a later test sees what the
                    // object holds by then.
                    place.Number = &transform.LocalPositionRef()[static_cast<int>(channel->Kind) -
                                                                 static_cast<int>(PropertyKind::PositionX)];
                    break;
                case PropertyKind::ScaleX:
                case PropertyKind::ScaleY:
                case PropertyKind::ScaleZ:
                    place.Number =
                        &transform
                             .LocalScaleRef()[static_cast<int>(channel->Kind) - static_cast<int>(PropertyKind::ScaleX)];
                    break;
                case PropertyKind::Active:
                    place.Flag = &object->ActiveSelfRef();
                    break;
                case PropertyKind::Custom:
                {
                    // HeldAt may be null or point to an empty function; either way there is no
                    // place to record.
                    const HeldPlace held =
                        channel->HeldAt && *channel->HeldAt ? (*channel->HeldAt)(*object) : HeldPlace{};
                    place.Number = held.Number;
                    place.Flag = held.Flag;
                    break;
                }
                case PropertyKind::EulerX:
                case PropertyKind::EulerY:
                case PropertyKind::EulerZ:
                    break;
            }
            // A partial list could report a pose as held while an unrecorded property differs, so
            // one missing place gives up the whole list. Position and scale of one object take 6
            // of the 8 places; a second such object does not fit.
            if ((!place.Number && !place.Flag) || probes._placeCount == HeldProbes::MAX_PLACES)
            {
                return;
            }
            probes._places[probes._placeCount++] = place;
        }
    }
    probes._valid = true;
}

// Values are gathered per object and each transform part is written once, after the channels have
// been read.
void AnimationClip::Sample(GameObject& root, const ClipBindings& targets, float t) const
{
    // The channels are a separate block; have it on its way while the first object is looked up.
    __builtin_prefetch(_channels.data());
    t = std::clamp(t, 0.0f, _length);
    const size_t count = std::min(targets.size(), _tracks.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Track& track = _tracks[i];
        // Objects go at the end of the frame they are destroyed in, so root outlives this call.
        GameObject* object = track.Self ? &root : targets[i].Get();
        if (!object)
        {
            continue;
        }
        Transform& transform = object->GetTransform();
        // Starts from the current position so that axes without a curve keep theirs: at (1, 2, 3),
        // a clip that drives only x to 5 writes (5, 2, 3).
        Vec3 position = track.Position ? transform.LocalPosition() : Vec3(0.0f);
        Vec3 scale = track.Scale ? transform.LocalScale() : Vec3(1.0f);
        // Euler angles read back from the rotation only when some axis is left to the object.
        Vec3 euler = track.EulerAxes != 0 && track.EulerAxes != 7u ? transform.LocalEulerAngles() : Vec3(0.0f);
        // The active state is only noted in the loop, so that SetActive runs after the transform
        // is written, wherever its channel stands in the track.
        bool hasActive = false;
        bool active = false;
        const Channel* const end = _channels.data() + track.FirstChannel + track.Channels;
        for (const Channel* channel = _channels.data() + track.FirstChannel; channel != end; ++channel)
        {
            // A varying channel has to reach into _curves for its keys; a constant one is answered
            // from the channel alone.
            const float value = channel->Constant ? channel->Value : _curves[channel->Curve].Curve.Evaluate(t);
            switch (channel->Kind)
            {
                case PropertyKind::PositionX:
                    position.x = value;
                    break;
                case PropertyKind::PositionY:
                    position.y = value;
                    break;
                case PropertyKind::PositionZ:
                    position.z = value;
                    break;
                case PropertyKind::EulerX:
                    euler.x = value;
                    break;
                case PropertyKind::EulerY:
                    euler.y = value;
                    break;
                case PropertyKind::EulerZ:
                    euler.z = value;
                    break;
                case PropertyKind::ScaleX:
                    scale.x = value;
                    break;
                case PropertyKind::ScaleY:
                    scale.y = value;
                    break;
                case PropertyKind::ScaleZ:
                    scale.z = value;
                    break;
                case PropertyKind::Active:
                    hasActive = true;
                    active = value >= 0.5f;
                    break;
                case PropertyKind::Custom:
                    (*channel->Setter)(*object, value);
                    break;
            }
        }
        if (track.Position)
        {
            transform.SetLocalPosition(position);
        }
        if (track.EulerAxes != 0)
        {
            transform.SetLocalEulerAngles(euler);
        }
        if (track.Scale)
        {
            transform.SetLocalScale(scale);
        }
        // Calling SetActive only on a change keeps a clip that holds the state from repeating the
        // call at each step.
        if (hasActive && object->ActiveSelf() != active)
        {
            object->SetActive(active);
        }
    }
}

} // namespace Engine
