/*
 * Switches two lists of level objects when the ball enters the trigger, after Start has turned the
 * object's own collider on, at once or after a delay. One flag, shared by trigger entries and
 * direct calls to ActivateEnable, guards the enable list.
 */
#include "game/mechanics/ObjectsEnableHelper.h"

#include "engine/physics/Collider.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void ObjectsEnableHelper::Reflect(Engine::TypeBuilder<ObjectsEnableHelper>& t)
{
    t.Field("DelayedTriggerActivation", &ObjectsEnableHelper::DelayedTriggerActivation)
        .Field("ObjectsForEnable", &ObjectsEnableHelper::ObjectsForEnable)
        .Field("ObjectsForDisable", &ObjectsEnableHelper::ObjectsForDisable);
}

void ObjectsEnableHelper::Start()
{
    if (DelayedTriggerActivation)
    {
        StartCoroutine(DelayedActivation());
    }
    else
    {
        SwitchOwnColliderOn();
    }
}

Engine::Routine ObjectsEnableHelper::DelayedActivation()
{
    co_await Engine::WaitSeconds{DELAYED_ACTIVATION_SECONDS};
    SwitchOwnColliderOn();
}

void ObjectsEnableHelper::SwitchOwnColliderOn()
{
    if (auto* collider = GetGameObject().GetComponent<Engine::Collider>())
    {
        collider->SetEnabled(true);
    }
}

void ObjectsEnableHelper::ActivateEnable()
{
    if (enabled)
    {
        return;
    }
    // Not cleared again in this class, so later calls skip the list even if its objects have been
    // switched off since.
    enabled = true;
    for (const auto& object : ObjectsForEnable)
    {
        if (object)
        {
            object->SetActive(true);
        }
    }
}

void ObjectsEnableHelper::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    ActivateEnable();
    // Runs after the enable list, so an object in both lists ends the first entry inactive.
    for (const auto& object : ObjectsForDisable)
    {
        if (object)
        {
            object->SetActive(false);
        }
    }
}

} // namespace Brindlemoss::Casual::Ball
