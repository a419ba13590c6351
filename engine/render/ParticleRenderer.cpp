/*
 * Keeps a pool of particles per ParticleSystem on the CPU and draws all pools with one instanced
 * call. Simulate advances the pools and copies each system's look and transform into its
 * SystemState, so Draw works from that state alone and never touches a ParticleSystem. Pools are
 * keyed by object handle and dropped when their system is missing from a Simulate call. Initialize
 * must have succeeded before Draw, which relies on its program, vertex array and buffers.
 */
#include "engine/render/ParticleRenderer.h"

#include "engine/render/Shaders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine
{

namespace
{

constexpr float GRAVITY = 9.81f;
// A burst larger than this in one frame is clipped: the game's effects are a few dozen particles.
constexpr int MAX_EMIT_PER_FRAME = 1024;

uint64_t Key(const ParticleSystem& system)
{
    const HandleId id = system.GetHandleId();
    // Index fills the high half and generation the low: index 3, generation 2 gives
    // 0x0000000300000002. Handles sharing an index but not a generation therefore get separate
    // pools. The cast must come before the shift, or the index bits could be lost.
    return static_cast<uint64_t>(id.Index) << 32 | id.Generation;
}

} // namespace

bool ParticleRenderer::Initialize(std::string& error)
{
    _program = Gl::BuildProgram("particles", Shaders::PARTICLE_VERTEX, Shaders::PARTICLE_FRAGMENT, error);
    if (!_program)
    {
        return false;
    }
    _vao = Gl::MakeVertexArray();
    _corners = Gl::MakeBuffer();
    _instanceBuffer = Gl::MakeBuffer();
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindVertexArray(_vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, _corners.Id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer.Id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
    // A divisor of 1 advances the attribute once per particle, while the corners at location 0
    // advance per vertex. The pointers remember _instanceBuffer, so Draw can refill that buffer
    // without setting them again; their offsets must follow the layout of Instance.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

float ParticleRenderer::Random01()
{
    // xorshift32: fast, and independent of the game's random state.
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1: at most 16777215 /
    // 16777216. The state must never be zero, since xorshift would then return zero forever.
    return static_cast<float>(_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleRenderer::Emit(SystemState& state, const ParticleSystem& system, int count)
{
    const Transform& transform = system.GetTransform();
    // Local particles start around zero because Draw applies the object's matrix to them; world
    // particles take the transform at birth and do not follow the object later.
    const Vec3 origin = state.LocalSpace ? Vec3{0.0f} : transform.Position();
    const Quat rotation = state.LocalSpace ? QuatIdentity() : transform.Rotation();
    const float spread = glm::radians(std::clamp(system.SpreadAngle, 0.0f, 180.0f));
    const int room = std::max(system.MaxParticles, 0) - static_cast<int>(state.Particles.size());
    // With MaxParticles 100 and 90 alive, a request for 30 yields 10. If the limit was lowered
    // below the live count, room is negative and the loop does not run.
    count = std::min({count, room, MAX_EMIT_PER_FRAME});
    for (int i = 0; i < count; ++i)
    {
        // A direction in the cone around the object's up axis, uniform over the cone's cap.
        const float cosTheta = 1.0f - Random01() * (1.0f - std::cos(spread));
        // A spread of 60 degrees keeps cosTheta between 0.5 and 1; the max guards the root against
        // a slightly negative value from rounding.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random01() * 2.0f * std::numbers::pi_v<float>;
        const Vec3 direction = rotation * Vec3{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        const Vec3 offset = Vec3{Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f} * (2.0f * system.ShapeRadius);
        const float speed = system.StartSpeed * (0.6f + 0.4f * Random01());
        // The floor of 0.01 keeps Draw's division by Lifetime valid even when StartLifetime is
        // zero.
        const float lifetime = std::max(0.01f, system.StartLifetime * (0.75f + 0.25f * Random01()));
        state.Particles.push_back({origin + offset, direction * speed, 0.0f, lifetime});
    }
}

// Existing particles are advanced before new ones are emitted, so a newborn is first drawn at age
// zero where it spawned.
void ParticleRenderer::Simulate(const std::vector<ParticleSystem*>& systems, float seconds)
{
    ++_frame;
    for (ParticleSystem* system : systems)
    {
        SystemState& state = _systems[Key(*system)];
        state.SeenFrame = _frame;
        state.LocalSpace = system->LocalSpace;
        state.World = system->GetTransform().LocalToWorld();
        state.StartSize = system->StartSize;
        state.EndSizeFactor = system->EndSizeFactor;
        state.StartColor = system->StartColor;
        state.EndColor = system->EndColor;

        // Age, move and drop the particles in flight.
        const Vec3 gravity{0.0f, -GRAVITY * system->GravityModifier * seconds, 0.0f};
        for (Particle& p : state.Particles)
        {
            p.Age += seconds;
            // Velocity changes before position, so from rest with a modifier of 1, a 0.1 s step
            // falls 0.0981 m at once.
            p.Velocity += gravity;
            p.Position += p.Velocity * seconds;
        }
        std::erase_if(state.Particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

        // Emit: the burst of a new play, the rate while emitting, and explicit Emit calls.
        int emit = system->TakeEmitRequests();
        // A new pool starts at serial 0, so a system already past that bursts when first seen.
        // However far the serial has moved, it gives one burst.
        if (system->PlaySerial() != state.PlaySerial)
        {
            state.PlaySerial = system->PlaySerial();
            state.EmitDebt = 0.0f;
            emit += system->BurstCount;
        }
        if (system->IsEmitting())
        {
            // The debt carries fractions between frames: at 50 per second and 1/60 s steps it
            // reaches 0.83, emitting none, then 1.67, emitting one and keeping 0.67. Without it,
            // low rates would never emit.
            state.EmitDebt += std::max(system->RateOverTime, 0.0f) * seconds;
            const int due = static_cast<int>(state.EmitDebt);
            state.EmitDebt -= static_cast<float>(due);
            emit += due;
        }
        if (emit > 0)
        {
            Emit(state, *system, emit);
        }
    }
    // Pools not stamped this frame belong to systems absent from the list, and their remaining
    // particles vanish with them.
    std::erase_if(_systems, [this](const auto& entry) { return entry.second.SeenFrame != _frame; });
}

size_t ParticleRenderer::LiveCount() const
{
    size_t count = 0;
    for (const auto& [key, state] : _systems)
    {
        count += state.Particles.size();
    }
    return count;
}

void ParticleRenderer::Draw(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters)
{
    _instances.clear();
    for (const auto& [key, state] : _systems)
    {
        for (const Particle& p : state.Particles)
        {
            const float t = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
            const Vec3 world = state.LocalSpace ? Vec3(state.World * Vec4(p.Position, 1.0f)) : p.Position;
            // Size runs linearly from StartSize to StartSize times EndSizeFactor: 0.2 with a
            // factor of 0.5 is 0.15 at half life.
            const float size = state.StartSize * (1.0f + (state.EndSizeFactor - 1.0f) * t);
            const Color color = state.StartColor + (state.EndColor - state.StartColor) * t;
            _instances.push_back({{world.x, world.y, world.z, size}, {color.r, color.g, color.b, color.a}});
        }
    }
    counters.Particles += static_cast<int>(_instances.size());
    if (_instances.empty())
    {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer.Id());
    const size_t bytes = _instances.size() * sizeof(Instance);
    _instanceCapacity = std::max(bytes, _instanceCapacity);
    // Passing null gives the buffer fresh storage, so the upload need not wait for a draw still
    // reading the old contents. The capacity only grows, and just the first bytes are filled.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _instances.data());

    glUseProgram(_program.Id());
    glUniformMatrix4fv(glGetUniformLocation(_program.Id(), "u_viewProj"), 1, GL_FALSE, &view.ViewProjection[0][0]);
    glUniform3f(glGetUniformLocation(_program.Id(), "u_cameraRight"), view.Right.x, view.Right.y, view.Right.z);
    glUniform3f(glGetUniformLocation(_program.Id(), "u_cameraUp"), view.Up.x, view.Up.y, view.Up.z);
    glUniform3f(glGetUniformLocation(_program.Id(), "u_cameraPos"), view.Position.x, view.Position.y, view.Position.z);
    glUniform3f(glGetUniformLocation(_program.Id(), "u_fogParams"), lighting.FogStart, lighting.FogEnd,
                lighting.Fog ? 1.0f : 0.0f);
    glUniform3f(glGetUniformLocation(_program.Id(), "u_fogColor"), lighting.FogColor.x, lighting.FogColor.y,
                lighting.FogColor.z);
    // Soft sprites over the scene: depth tested against it, but not hiding one another.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly: a half-transparent sprite over
    // an opaque pixel leaves alpha 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao.Id());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(_instances.size()));
    ++counters.DrawCalls;
    glBindVertexArray(0);
    // Depth writes must come back on, because clearing the depth buffer obeys this mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace Engine
