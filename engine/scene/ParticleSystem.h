#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace Engine
{

// A particle effect as data: when and how many particles are emitted and how they look. The renderer
// simulates and draws the particles; headless runs keep the playing state only, so game code that plays,
// stops and asks IsPlaying behaves the same in both.
class ParticleSystem : public Component
{
    ENGINE_COMPONENT("ParticleSystem")
public:
    float Duration = 1.0f; // seconds of emission per play
    bool Looping = false;  // emission restarts when the duration is over
    bool PlayOnAwake = true;
    int BurstCount = 0;         // particles emitted at once when a play starts
    float RateOverTime = 10.0f; // particles per second while emitting
    float StartLifetime = 1.0f; // seconds a particle lives
    float StartSpeed = 3.0f;    // metres per second, outwards in the emission cone
    float StartSize = 0.2f;     // metres, diameter of the billboard
    float EndSizeFactor = 0.2f; // size at the end of a particle's life, as a fraction of its start size
    Color StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color EndColor{1.0f, 1.0f, 1.0f, 0.0f};
    float GravityModifier = 0.0f; // 1 falls like a body under the world's gravity
    float ShapeRadius = 0.1f;     // particles start anywhere inside this sphere around the object
    float SpreadAngle = 180.0f;   // degrees from the object's up axis; 180 emits in every direction
    int MaxParticles = 256;
    // Particles move with the object (true) or stay where they were emitted (false).
    bool LocalSpace = false;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Starts a play from the beginning of its duration, with its burst.
    void Play();
    // Ends emission; particles in flight live out their lifetime.
    void Stop();
    // Emits count particles now, in addition to the play's own emission.
    void Emit(int count);
    // True from Play until emission ended and the last particle it could have emitted died.
    bool IsPlaying() const;
    bool IsEmitting() const;

    // Renderer side: grows with every Play, so a simulation can tell a restart from the play it knows.
    uint32_t PlaySerial() const { return _playSerial; }

    // Scaled time of the last Play.
    double PlayStartTime() const { return _playStart; }

    // Particles asked for by Emit since the last call; the simulation takes them.
    int TakeEmitRequests();

protected:
    void Awake() override;

private:
    double Now() const;

    bool _playing = false;
    double _playStart = 0.0;
    double _stopTime = 0.0;
    uint32_t _playSerial = 0;
    int _emitRequests = 0;
};

} // namespace Engine
