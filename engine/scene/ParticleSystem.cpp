/*
 * Tracks when an effect emits, without holding any particles. Play and Stop record times, and the
 * queries compare them with the current time, so no update per frame is needed. Emit only adds to
 * a counter, which TakeEmitRequests returns and resets.
 */
#include "engine/scene/ParticleSystem.h"

#include "engine/scene/Runtime.h"

#include <algorithm>
#include <utility>

namespace Engine
{

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t)
{
    t.Field("duration", &ParticleSystem::Duration)
        .Field("looping", &ParticleSystem::Looping)
        .Field("playOnAwake", &ParticleSystem::PlayOnAwake)
        .Field("burstCount", &ParticleSystem::BurstCount)
        .Field("rateOverTime", &ParticleSystem::RateOverTime)
        .Field("startLifetime", &ParticleSystem::StartLifetime)
        .Field("startSpeed", &ParticleSystem::StartSpeed)
        .Field("startSize", &ParticleSystem::StartSize)
        .Field("endSizeFactor", &ParticleSystem::EndSizeFactor)
        .Field("startColor", &ParticleSystem::StartColor)
        .Field("endColor", &ParticleSystem::EndColor)
        .Field("gravityModifier", &ParticleSystem::GravityModifier)
        .Field("shapeRadius", &ParticleSystem::ShapeRadius)
        .Field("spreadAngle", &ParticleSystem::SpreadAngle)
        .Field("maxParticles", &ParticleSystem::MaxParticles)
        .Field("localSpace", &ParticleSystem::LocalSpace);
}

double ParticleSystem::Now() const
{
    return GetRuntime().TimeData().Elapsed;
}

void ParticleSystem::Awake()
{
    if (PlayOnAwake)
    {
        Play();
    }
}

void ParticleSystem::Play()
{
    _playing = true;
    _playStart = Now();
    ++_playSerial;
}

void ParticleSystem::Stop()
{
    if (IsEmitting())
    {
        _stopTime = Now();
    }
    _playing = false;
}

void ParticleSystem::Emit(int count)
{
    // A negative count adds nothing, so it cannot cancel earlier requests.
    _emitRequests += std::max(count, 0);
}

int ParticleSystem::TakeEmitRequests()
{
    return std::exchange(_emitRequests, 0);
}

bool ParticleSystem::IsEmitting() const
{
    // A play that does not loop ends by time alone, with _playing still true: started at 5 with
    // Duration 1, it stops emitting at 6.
    return _playing && (Looping || Now() < _playStart + Duration);
}

bool ParticleSystem::IsPlaying() const
{
    if (IsEmitting())
    {
        return true;
    }
    // After emission the last particles still fly for one lifetime.
    const double emissionEnd = _playing ? _playStart + Duration : _stopTime;
    // The serial test excludes a system that was never played: its _stopTime is 0, so early in the
    // run the time test alone would pass.
    return _playSerial > 0 && Now() < emissionEnd + StartLifetime;
}

} // namespace Engine
