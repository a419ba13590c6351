/*
 * Delays callbacks and runs them from the game loop. After stores a function with its due time in
 * one static queue, and a component's Update runs it in the first frame that reaches that time.
 * The clock is unscaled, so a changed time scale does not hold callbacks back. The queue has no
 * lock.
 */
#include "sdk/Dispatcher.h"

#include "sdk/SdkConditions.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

#include "sdk/analytics/GameAnalyticsBehaviour.h"
#include "sdk/analytics/RevenueAnalyticsActivator.h"

#include <algorithm>
#include <vector>

namespace Sdk
{

namespace
{

struct Pending
{
    double Due;
    uint64_t Order;
    std::function<void()> Fn;
};

struct Queue
{
    std::vector<Pending> Items;
    uint64_t Next = 0;
    Engine::Handle<Engine::GameObject> Pump;
};

Queue& Q()
{
    static Queue q;
    return q;
}

// Runs the answers that are due, in the order they were posted.
class DispatcherPump : public Engine::Component
{
    ENGINE_COMPONENT("SdkDispatcher")
protected:
    void Update() override
    {
        const double now = Dispatcher::Now();
        std::vector<Pending> due;
        auto& items = Q().Items;
        for (auto it = items.begin(); it != items.end();)
        {
            if (it->Due <= now)
            {
                // Due items leave the queue before any of them runs, so a callback may call After
                // without disturbing this loop; what it posts waits for a later Update, even with
                // zero delay.
                due.push_back(std::move(*it));
                it = items.erase(it);
            }
            else
            {
                ++it;
            }
        }
        // Post order beats due time within a frame: posted at 1.0 with delays 0.5 and then 0.1,
        // both run at 1.6 with the 0.5 one first.
        std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.Order < b.Order; });
        for (auto& p : due)
        {
            p.Fn();
        }
    }
};

void EnsurePump()
{
    Queue& q = Q();
    if (q.Pump.IsAlive() || !Engine::Runtime::HasCurrent())
    {
        return;
    }
    // The world that the earlier answers were meant for is gone.
    q.Items.clear();
    Engine::Runtime& world = Engine::Runtime::Current();
    Engine::GameObject* object = world.CreateObject("SdkDispatcher");
    world.DontDestroyOnLoad(object);
    object->AddComponent<DispatcherPump>();
    q.Pump = Engine::Handle<Engine::GameObject>(object);
}

} // namespace

void Dispatcher::After(double seconds, std::function<void()> fn)
{
    // Comes before the push because creating a pump clears the queue, which would drop the new
    // item too.
    EnsurePump();
    Queue& q = Q();
    // A negative delay counts as zero.
    q.Items.push_back({Now() + std::max(seconds, 0.0), q.Next++, std::move(fn)});
}

double Dispatcher::Now()
{
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().TimeData().UnscaledElapsed : 0.0;
}

size_t Dispatcher::Pending()
{
    return Q().Items.size();
}

// The pump and the order counter are kept, so later posts continue the numbering.
void Dispatcher::Reset()
{
    Q().Items.clear();
    SdkConditions::ForgetLoaded();
}

void RegisterSdkComponents()
{
    auto& registry = Engine::TypeRegistry::Get();
    registry.Register<GameAnalyticsBehaviour>();
    registry.Register<RevenueAnalyticsActivator>();
}

} // namespace Sdk
