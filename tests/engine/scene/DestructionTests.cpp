/*
 * Runs a world by hand, 0.02 s a frame, and checks when destroyed things go: a destroy only marks,
 * and the object, its children and their components are gone after the frame in which it falls
 * due. Handles are taken before the destroy and read after it, because a raw pointer can no longer
 * be used by then. The last test leaves destruction aside and checks what reparenting does to
 * world position and scale.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

using namespace Engine;

namespace
{

class Counter : public Component
{
    ENGINE_COMPONENT("Counter")
public:
    int Updates = 0;
    // Points at a counter in the test, since the component is gone by the time the count is read;
    // null leaves the destroy uncounted.
    int* Destroyed = nullptr;

protected:
    void Update() override { ++Updates; }
    void OnDestroy() override
    {
        if (Destroyed)
        {
            ++*Destroyed;
        }
    }
};

} // namespace

TEST(SceneDestruction, DestroyedObjectLivesUntilEndOfFrameThenHandlesReadAbsent)
{
    Runtime world;
    GameObject* object = world.CreateObject("Doomed");
    GameObject* child = world.CreateObject("Child", object);
    Counter* counter = child->AddComponent<Counter>();
    Handle<GameObject> objectHandle(object);
    Handle<GameObject> childHandle(child);
    Handle<Counter> counterHandle(counter);
    int destroyed = 0;
    counter->Destroyed = &destroyed;

    // Only the parent is destroyed; the child's handle, its counter's handle and the count of 1
    // below show that the children go with it.
    world.Destroy(object);
    EXPECT_TRUE(objectHandle) << "destruction is deferred";
    EXPECT_TRUE(object->IsDestroyMarked());
    world.Frame(0.02f);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(counterHandle);
    EXPECT_TRUE(objectHandle == nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
}

TEST(SceneDestruction, HandleToReusedSlotStaysAbsent)
{
    Runtime world;
    Handle<GameObject> old(world.CreateObject("First"));
    world.Destroy(old.Get());
    world.Frame(0.02f);
    // New objects may reuse the slot; the old handle's generation no longer matches.
    for (int i = 0; i < 8; ++i)
    {
        world.CreateObject("Next");
    }
    EXPECT_FALSE(old);
}

TEST(SceneDestruction, DelayedDestroyWaitsForScaledTime)
{
    Runtime world;
    Handle<GameObject> object(world.CreateObject("Timed"));
    world.Destroy(object.Get(), 1.0f);
    for (int i = 0; i < 49; ++i)
    {
        world.Frame(0.02f);
    }
    EXPECT_TRUE(object) << "0.98 s passed";
    // The 50th frame makes 1.00 s, and the object is gone as soon as that frame returns.
    world.Frame(0.02f);
    EXPECT_FALSE(object);

    Handle<GameObject> slow(world.CreateObject("Slow"));
    world.Destroy(slow.Get(), 0.5f);
    // Set after the destroy, so the delay has to be counted in scaled time as it passes: 50 frames
    // of 0.01 s make the 0.5 s.
    world.TimeData().TimeScale = 0.5f;
    for (int i = 0; i < 40; ++i)
    {
        world.Frame(0.02f);
    }
    EXPECT_TRUE(slow) << "0.8 s of frames is only 0.4 s at half speed";
    for (int i = 0; i < 10; ++i)
    {
        world.Frame(0.02f);
    }
    EXPECT_FALSE(slow);
}

TEST(SceneDestruction, DestroyingComponentKeepsObject)
{
    Runtime world;
    GameObject* object = world.CreateObject("Keeper");
    Handle<Counter> counter(object->AddComponent<Counter>());
    world.Frame(0.02f);
    world.Destroy(counter.Get());
    world.Frame(0.02f);
    EXPECT_FALSE(counter);
    EXPECT_EQ(object->ComponentCount(), 0u);
    EXPECT_EQ(world.LiveBehaviourCount(), 0u);
}

TEST(SceneDestruction, ReparentingKeepsWorldPlacement)
{
    Runtime world;
    GameObject* a = world.CreateObject("A");
    a->GetTransform().SetPosition({1, 2, 3});
    a->GetTransform().SetLocalScale(Vec3(2.0f));
    a->GetTransform().SetEulerAngles({0, 90, 0});
    GameObject* b = world.CreateObject("B");
    b->GetTransform().SetPosition({5, 0, 0});

    // Under a parent scaled by 2, b's local scale has to become 0.5 for its world scale to stay 1.
    b->SetParent(a);
    EXPECT_NEAR(b->GetTransform().Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(b->GetTransform().LossyScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(a->Find("B"), b);
    EXPECT_EQ(b->Path(), "/A/B");

    a->GetTransform().SetPosition({1, 2, 4});
    EXPECT_NEAR(b->GetTransform().Position().z, 1.0f, 1e-5f) << "a child follows its parent";

    b->SetParent(nullptr, false);
    EXPECT_EQ(world.ActiveScene().RootCount(), 2u);
}
