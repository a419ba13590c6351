#pragma once

#include "engine/scene/Component.h"

namespace Sdk
{

// The revenue-analytics service's own component: it activates the service when it wakes, writing into
// the program's data directory.
class RevenueAnalyticsActivator : public Engine::Component
{
    ENGINE_COMPONENT("AppMetrica")
protected:
    void Awake() override;
};

} // namespace Sdk
