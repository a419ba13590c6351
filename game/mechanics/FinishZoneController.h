#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A finish zone of a level; its grandparent object is the part of the level it belongs to.
class FinishZoneController : public Engine::Component
{
    ENGINE_COMPONENT("FinishZoneController")
};

} // namespace Brindlemoss::Casual::Ball
