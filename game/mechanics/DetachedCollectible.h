#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// Put on every cube that comes off the ball (the gambling run sheds hundreds). Such a cube falls onto the track as a
// solid body and rides it as a child of the level; Bullet never lets a box resting on a moving track sleep, so each
// one costs a contact manifold and a solver pass every step for as long as the level lives.
//
// Once the camera can no longer see the cube, nothing a player sees depends on its physics: the track carries it
// towards the camera and under the bottom edge of the view (or it fell off the track far below). From then on it
// only moves further out of view, so the cube gives up its body and collider and stays a plain shape in the level,
// which carries it along with the track exactly where it lay. The rules of the run never read shed cubes.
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

    // True once the cube has given up its physics.
    bool PhysicsReleased() const { return _released; }

protected:
    void Update() override;

private:
    bool OutOfView(Engine::Vec3 position) const;

    bool _released = false;
};

} // namespace Brindlemoss::Casual::Ball
