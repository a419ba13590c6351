#include "engine/animation/SimpleAnimation.h"

#include "engine/animation/AnimationLibrary.h"

#include <algorithm>

namespace Engine
{

void SimpleAnimation::Reflect(TypeBuilder<SimpleAnimation>& type)
{
    type.Custom("clip", [](SimpleAnimation& a, const FieldValue& v) { a.SetClip(v.AsString()); })
        .Field("playAutomatically", &SimpleAnimation::_playAutomatically);
}

void SimpleAnimation::SetClip(std::string_view name)
{
    SetClip(name.empty() ? nullptr : AnimationLibrary::LoadClip(name));
}

void SimpleAnimation::SetClip(std::shared_ptr<const AnimationClip> clip)
{
    _clip = std::move(clip);
    _playing = false;
    _bound = false;
    _targets.clear();
    // Room for the bindings now, as the object is built, rather than at its first play.
    _targets.reserve(_clip ? _clip->TrackCount() : 0);
    MarkPlaybackChanged();
    RefreshMembership();
}

bool SimpleAnimation::Play()
{
    if (!_clip)
    {
        return false;
    }
    _playing = true;
    _time = 0.0;
    _atStart = true;
    MarkPlaybackChanged();
    RefreshMembership();
    return true;
}

void SimpleAnimation::Stop()
{
    _playing = false;
    MarkPlaybackChanged();
    RefreshMembership();
}

void SimpleAnimation::OnDriverEnable()
{
    if (_playAutomatically)
    {
        Play();
    }
}

void SimpleAnimation::Advance(float dt)
{
    // A handler may change the clip; this step keeps the one it began with alive.
    const std::shared_ptr<const AnimationClip> clip = _clip;
    if (!clip || !_playing)
    {
        return;
    }
    const uint64_t epoch = PlaybackEpoch();
    const double length = clip->Length();
    const double from = _time;
    const bool includeFrom = _atStart;
    double to = from + std::max(static_cast<double>(dt) * static_cast<double>(_speed), 0.0);
    // A clip of no length is a pose: it plays once even when marked as looping.
    const bool loops = clip->Loop() && length > 0.0;
    const bool finished = !loops && to >= length;
    if (finished)
    {
        to = std::max(from, length);
    }
    _time = to;
    _atStart = false;

    if (clip->HasCurves())
    {
        if (!_bound)
        {
            clip->Bind(GetGameObject(), _targets);
            _bound = true;
        }
        if (!SampleClip(*clip, _targets, ClipSampleTime(*clip, to), epoch))
        {
            return;
        }
    }
    if (!FireEvents(*clip, length, loops, from, to, includeFrom, epoch))
    {
        return;
    }
    if (finished)
    {
        _playing = false;
        RefreshMembership();
    }
}

} // namespace Engine
