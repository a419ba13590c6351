#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Brindlemoss::Casual::Ball
{

class AnimatedColletiblesTrigger;
class ObjectsEnableHelper;

// A revive checkpoint across the track. When the ball passes it, the player remembers the level's time and its
// cubes for a revive (a section start also as the special point), and the formations and enable lists just
// after it start, so that they are already running when a revived level resumes here. It fires once.
class ReviveCheckpointTrigger : public Engine::Component
{
    ENGINE_COMPONENT("ReviveCheckpointTrigger")
public:
    // How long a new checkpoint records the level's time as it is; afterwards a little later, so that a level
    // rebuilt there starts with the ball already inside the checkpoint, which fires again unshifted.
    static constexpr float TIME_SHIFT_DELAY_SECONDS = 1.5f;
    static constexpr float TIME_SHIFT = 0.003f;

    bool StartSectionCheckpoint = false;
    std::vector<Engine::Handle<AnimatedColletiblesTrigger>> AnimationTriggersToActivate;
    std::vector<Engine::Handle<ObjectsEnableHelper>> ObjectsEnableTriggersToActivate;
    // Run state: the checkpoint has existed for TIME_SHIFT_DELAY_SECONDS.
    bool needTimeshift = false;

    static void Reflect(Engine::TypeBuilder<ReviveCheckpointTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    void Start() override;

private:
    Engine::Routine DelayForTimeShift();
};

} // namespace Brindlemoss::Casual::Ball
