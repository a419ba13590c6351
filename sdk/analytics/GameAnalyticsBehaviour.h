#pragma once

#include "engine/scene/Component.h"

namespace Sdk
{

// The game-analytics service's scene object ("GameAnalytics"): the service is reached through its static
// calls, and this component only marks where it lives, as the platform's own object does.
class GameAnalyticsBehaviour : public Engine::Component
{
    ENGINE_COMPONENT("GameAnalytics")
};

} // namespace Sdk
