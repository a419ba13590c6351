#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Brindlemoss::Casual::Ball
{

// A switch on the track: the first entry of the ball (or a revive checkpoint) activates the enable list once; every
// entry deactivates the disable list. Its own collider is expected to start off in the level object and is switched
// on when the component starts, or 3 seconds later with DelayedTriggerActivation.
class ObjectsEnableHelper : public Engine::Component
{
    ENGINE_COMPONENT("ObjectsEnableHelper")
public:
    static constexpr float DELAYED_ACTIVATION_SECONDS = 3.0f;

    bool DelayedTriggerActivation = false;
    std::vector<Engine::Handle<Engine::GameObject>> ObjectsForEnable;
    std::vector<Engine::Handle<Engine::GameObject>> ObjectsForDisable;
    // Run state: the enable list has been applied.
    bool enabled = false;

    static void Reflect(Engine::TypeBuilder<ObjectsEnableHelper>& t);
    void ActivateEnable();
    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    void Start() override;

private:
    Engine::Routine DelayedActivation();
    void SwitchOwnColliderOn();
};

} // namespace Brindlemoss::Casual::Ball
