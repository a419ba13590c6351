#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// Put on every cube that comes off the ball (the gambling run sheds hundreds). Such a cube falls onto the track as a
// solid body and rides it as a child of the level; Bullet never lets a box resting on a moving track sleep, so each
// one costs a contact manifold and a solver pass every step for as long as the level lives.
//
// Once the camera can no longer see the cube, nothing a player sees depends on its physics: it lies behind the
// camera (the rig looks along +Z and nothing behind its plane is in view), or it fell off the track far below the
// camera's view. Then the cube gives up its body and collider and stays a plain shape in the level, which carries it
// along with the track exactly where it lay. The rules of the run never read shed cubes, so they do not change.
class DetachedCollectible : public Engine::Component
{
    ENGINE_COMPONENT("DetachedCollectible")
public:
    // How far behind the camera a cube must be (world units along Z); the rig at z -4.6 puts the line at -6.
    static constexpr float BEHIND_CAMERA_MARGIN = 1.4f;
    // The line when the game has no camera rig.
    static constexpr float DEFAULT_CUTOFF_Z = -6.0f;
    // Below this world height a cube that fell off the track is out of the camera's view wherever it is.
    static constexpr float BELOW_TRACK_Y = -10.0f;

    // True once the cube has given up its physics.
    bool PhysicsReleased() const { return _released; }

protected:
    void Update() override;

private:
    bool _released = false;
};

} // namespace Brindlemoss::Casual::Ball
