#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine
{

class ParticleSystem;

// Simulates the particles of every ParticleSystem in view of the renderer and draws them all as camera-facing
// billboards in one instanced draw. Its own random stream keeps the game's seeded draws untouched.
class ParticleRenderer
{
public:
    bool Initialize(std::string& error);
    // Advances every system by seconds (the frame's scaled time) and forgets the ones no longer present.
    void Simulate(const std::vector<ParticleSystem*>& systems, float seconds);
    void Draw(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters);
    // Particles alive after the last Simulate.
    size_t LiveCount() const;

private:
    struct Particle
    {
        Vec3 Position; // world, or relative to the object for systems in local space
        Vec3 Velocity;
        float Age;
        float Lifetime;
    };

    struct SystemState
    {
        uint32_t PlaySerial = 0;
        float EmitDebt = 0.0f;
        std::vector<Particle> Particles;
        uint64_t SeenFrame = 0;
        Mat4 World{1.0f};
        bool LocalSpace = false;
        float StartSize = 0.2f;
        float EndSizeFactor = 0.2f;
        Color StartColor{1.0f};
        Color EndColor{1.0f};
    };

    struct Instance
    {
        float PositionSize[4];
        float Color[4];
    };

    void Emit(SystemState& state, const ParticleSystem& system, int count);
    float Random01();

    std::unordered_map<uint64_t, SystemState> _systems;
    std::vector<Instance> _instances;
    uint64_t _frame = 0;
    uint32_t _random = 0x9E3779B9u;
    Gl::Program _program;
    Gl::VertexArray _vao;
    Gl::Buffer _corners;
    Gl::Buffer _instanceBuffer;
    size_t _instanceCapacity = 0;
};

} // namespace Engine
