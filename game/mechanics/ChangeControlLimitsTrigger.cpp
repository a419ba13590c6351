/*
 * Hands the mover a new pair of sideways limits on contact; without a mover nothing changes.
 */
#include "game/mechanics/ChangeControlLimitsTrigger.h"

#include "engine/physics/Collider.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/NewMover.h"

namespace Brindlemoss::Casual::Ball
{

void ChangeControlLimitsTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    if (NewMover* mover = NewMover::Instance())
    {
        // The defaults are read from the mover at contact, and this volume's own two limits are
        // then ignored.
        if (ResetToDefault)
        {
            mover->ChangeLimits(mover->DefaultLeftX, mover->DefaultRightX);
        }
        else
        {
            mover->ChangeLimits(LeftLimit, RightLimit);
        }
    }
}

} // namespace Brindlemoss::Casual::Ball
