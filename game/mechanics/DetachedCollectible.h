#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Rigidbody;
}

namespace Brindlemoss::Casual::Ball
{

// Put on every cube that comes off the ball (the gambling run sheds hundreds). Such a cube falls onto the track as a
// solid body and rides it as a child of the level; Bullet never lets a box resting on a moving track sleep, so each
// one costs a contact manifold and a solver pass every step for as long as the level lives.
//
// Once the camera can no longer see the cube and it lies still on the track, nothing a player sees depends on its
// physics: the track carries it towards the camera and under the bottom edge of the view. From then on it only
// moves further out of view, so the cube gives up its body and collider and stays a plain shape in the level,
// which carries it along with the track exactly where it lay. A cube that fell off the track far below gives them
// up too. One still in the air, or sliding sideways, keeps them until it lies still or has fallen: frozen where it
// was, it could hang in the air when the camera pulls back. The ball's layer in the run ignores shed cubes, and
// the rules of the run never read them.
//
// In a world that is never drawn (the game run headless) no cube can be seen at all, so each gives up its physics
// the moment it comes off the ball: the level plays out exactly as it would with the cubes tumbling.
class DetachedCollectible : public Engine::Component
{
    ENGINE_COMPONENT("DetachedCollectible")
public:
    // How far outside the view a cube must be, world units: more than the camera's finish moves shift it.
    static constexpr float VIEW_MARGIN = 0.6f;
    // The line along Z when the game has no camera.
    static constexpr float DEFAULT_CUTOFF_Z = -6.0f;
    // Below this world height a cube that fell off the track is out of the camera's view wherever it is.
    static constexpr float BELOW_TRACK_Y = -10.0f;
    // Across the track and up or down, m/s: a cube moving slower than this either way lies still on it.
    static constexpr float SETTLED_SPEED = 0.05f;
    // Frames in a row a cube must lie still to count as lying still.
    static constexpr int SETTLED_FRAMES = 3;

    // True once the cube has given up its physics.
    bool PhysicsReleased() const { return _released; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Release();
    bool OutOfView(Engine::Vec3 position) const;
    static bool Settled(const Engine::Rigidbody* body);

    bool _released = false;
    int _settledFrames = 0;
};

} // namespace Brindlemoss::Casual::Ball
