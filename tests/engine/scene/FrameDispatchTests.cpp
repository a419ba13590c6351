// The frame calls each per-frame callback only on the components whose class has it, looks components up by
// type through a remembered cast, and leaves an object's version alone when a set changes nothing. These tests
// hold those shortcuts to what the plain way gives.
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace
{

std::vector<std::string>* g_log = nullptr;

void Note(const std::string& line)
{
    if (g_log)
    {
        g_log->push_back(line);
    }
}

// Only an Update.
class Updater : public Component
{
    ENGINE_COMPONENT("Updater")
public:
    std::string Name = "updater";

protected:
    void Update() override { Note(Name + ".Update"); }
};

// Only a LateUpdate and a FixedUpdate.
class LateFixed : public Component
{
    ENGINE_COMPONENT("LateFixed")
protected:
    void FixedUpdate() override { Note("late.FixedUpdate"); }

    void LateUpdate() override { Note("late.LateUpdate"); }
};

// No per-frame callback of its own...
class Quiet : public Component
{
    ENGINE_COMPONENT("Quiet")
};

// ...but a subclass without its own declaration has one: it must still be called.
class LoudQuiet : public Quiet
{
protected:
    void Update() override { Note("loud.Update"); }
};

// Inherits an Update from a base that declares it, and declares itself.
class DerivedUpdater : public Updater
{
    ENGINE_COMPONENT("DerivedUpdater")
};

// A second interface beside Component, found through GetComponent as dynamic_cast finds it.
class Listener
{
public:
    virtual ~Listener() = default;

    virtual int Heard() const { return 7; }
};

class ListeningQuiet : public Quiet, public Listener
{
    ENGINE_COMPONENT("ListeningQuiet")
};

class FrameDispatch : public ::testing::Test
{
protected:
    void SetUp() override { g_log = &_log; }

    void TearDown() override { g_log = nullptr; }

    std::vector<std::string> Frame()
    {
        _log.clear();
        _world.Frame(0.02f);
        return _log;
    }

    std::vector<std::string> _log;
    Runtime _world;
};

} // namespace

TEST_F(FrameDispatch, EachCallbackReachesTheClassesThatHaveItInStartOrder)
{
    GameObject* a = _world.CreateObject("A");
    a->AddComponent<Updater>()->Name = "first";
    a->AddComponent<LateFixed>();
    a->AddComponent<Quiet>();
    a->AddComponent<LoudQuiet>();
    a->AddComponent<DerivedUpdater>()->Name = "derived";
    _world.CreateObject("B")->AddComponent<Updater>()->Name = "second";

    const std::vector<std::string> expected = {"late.FixedUpdate", "first.Update",  "loud.Update",
                                               "derived.Update",   "second.Update", "late.LateUpdate"};
    EXPECT_EQ(Frame(), expected);
    // And so on every frame, also once a component has gone and the lists have holes.
    EXPECT_EQ(Frame(), expected);
}

TEST_F(FrameDispatch, GoneDisabledAndInactiveComponentsAreSkippedAndNewOnesJoinAtTheEnd)
{
    GameObject* a = _world.CreateObject("A");
    auto* first = a->AddComponent<Updater>();
    first->Name = "first";
    GameObject* b = _world.CreateObject("B");
    b->AddComponent<Updater>()->Name = "second";
    auto* third = _world.CreateObject("C")->AddComponent<Updater>();
    third->Name = "third";
    Frame();

    _world.Destroy(first);
    third->SetEnabled(false);
    Frame(); // the component goes at the end of this frame
    EXPECT_EQ(Frame(), (std::vector<std::string>{"second.Update"}));

    b->SetActive(false);
    third->SetEnabled(true);
    a->AddComponent<Updater>()->Name = "late comer";
    EXPECT_EQ(Frame(), (std::vector<std::string>{"third.Update", "late comer.Update"}));

    // Many leave: the lists are compacted at the end of a frame, and the order holds.
    std::vector<Updater*> crowd;
    for (int i = 0; i < 200; ++i)
    {
        auto* u = _world.CreateObject("crowd")->AddComponent<Updater>();
        u->Name = "crowd";
        crowd.push_back(u);
    }
    auto* last = _world.CreateObject("Z")->AddComponent<Updater>();
    last->Name = "last";
    Frame();
    for (Updater* u : crowd)
    {
        _world.Destroy(&u->GetGameObject());
    }
    Frame();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"third.Update", "late comer.Update", "last.Update"}));
    EXPECT_EQ(_world.LiveBehaviourCount(), 4u) << "the inactive one is still there";
}

TEST_F(FrameDispatch, GetComponentFindsWhatDynamicCastFindsEveryTime)
{
    GameObject* a = _world.CreateObject("A");
    a->AddComponent<Quiet>();
    auto* listening = a->AddComponent<ListeningQuiet>();
    auto* updater = a->AddComponent<DerivedUpdater>();
    GameObject* b = _world.CreateObject("B", a);
    auto* loud = b->AddComponent<LoudQuiet>();

    // Asked twice over: the first answer is worked out, the second remembered.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(a->GetComponent<Quiet>(), &a->ComponentAt(0));
        EXPECT_EQ(a->GetComponent<Listener>(), static_cast<Listener*>(listening));
        EXPECT_EQ(a->GetComponent<Listener>()->Heard(), 7);
        EXPECT_EQ(a->GetComponent<Updater>(), updater);
        EXPECT_EQ(a->GetComponent<LoudQuiet>(), nullptr);
        EXPECT_EQ(b->GetComponent<Listener>(), nullptr);
        EXPECT_EQ(b->GetComponent<Quiet>(), loud);
        EXPECT_EQ(a->GetComponentInChildren<LoudQuiet>(), loud);
        const GameObject& constA = *a;
        EXPECT_EQ(constA.GetComponent<const Listener>(), static_cast<const Listener*>(listening));

        std::vector<Quiet*> quiet;
        a->GetComponentsInChildren(quiet);
        ASSERT_EQ(quiet.size(), 3u);
        EXPECT_EQ(quiet[1], listening);
        EXPECT_EQ(quiet[2], loud);
    }
}

// A second base, so that the part asked for sits away from the component's start.
struct Tagged
{
    virtual ~Tagged() = default;
    int Tag = -1;
};

template <int N>
class TaggedKind : public Component, public Tagged
{
    ENGINE_COMPONENT("TaggedKind")
public:
    TaggedKind() { Tag = N; }
};

template <int N>
class PlainKind : public Component
{
    ENGINE_COMPONENT("PlainKind")
};

template <int... N>
void AddKinds(Runtime& world, std::vector<GameObject*>& objects, std::integer_sequence<int, N...>)
{
    ((objects.push_back(world.CreateObject("tagged")), objects.back()->AddComponent<TaggedKind<N>>()), ...);
    ((objects.push_back(world.CreateObject("plain")), objects.back()->AddComponent<PlainKind<N>>()), ...);
}

TEST_F(FrameDispatch, GetComponentStaysRightAcrossMoreTypesThanItRemembers)
{
    // 240 concrete types, far more than the remembered answers, asked for in orders that make types meet in a set
    // of the table again and again: every answer is what dynamic_cast gives, with the right part of the object.
    std::vector<GameObject*> objects;
    AddKinds(_world, objects, std::make_integer_sequence<int, 120>());
    const size_t n = objects.size();
    const std::vector<std::pair<const char*, size_t>> orders = {{"forward", 1}, {"stride 7", 7}, {"stride 61", 61}};
    for (const auto& [name, stride] : orders)
    {
        SCOPED_TRACE(name);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (size_t k = 0; k < n; ++k)
            {
                GameObject* object = objects[(k * stride) % n];
                Component& component = object->ComponentAt(0);
                Tagged* expected = dynamic_cast<Tagged*>(&component);
                ASSERT_EQ(object->GetComponent<Tagged>(), expected) << "object " << (k * stride) % n;
                ASSERT_EQ(object->GetComponent<Tagged>(), expected) << "asked again at once";
                if (expected)
                {
                    EXPECT_EQ(object->GetComponent<Tagged>()->Tag, static_cast<int>((k * stride) % n));
                }
            }
        }
    }
}

TEST_F(FrameDispatch, ASetThatChangesNothingLeavesTheVersionAlone)
{
    GameObject* parent = _world.CreateObject("Parent");
    GameObject* child = _world.CreateObject("Child", parent);
    parent->GetTransform().SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
    child->GetTransform().SetLocalPosition(Vec3(0.5f, 0.0f, 0.0f));
    Transform& t = child->GetTransform();
    const uint64_t before = t.Version();

    t.SetLocalPosition(t.LocalPosition());
    t.SetLocalRotation(t.LocalRotation());
    t.SetLocalScale(t.LocalScale());
    t.SetPosition(t.Position());
    t.SetRotation(t.Rotation());
    EXPECT_EQ(t.Version(), before);

    parent->GetTransform().SetLocalScale(Vec3(2.0f));
    EXPECT_GT(t.Version(), before) << "a parent's change still reaches the child";
    const uint64_t scaled = t.Version();
    t.SetPosition(Vec3(4.0f, 2.0f, 3.0f));
    EXPECT_GT(t.Version(), scaled);
    EXPECT_NEAR(t.Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(t.LocalPosition().x, 1.5f, 1e-5f);
}

TEST_F(FrameDispatch, AnUncachedPositionAndScaleAreTheCachedOnesToTheBitAndLaterChangesStillReachChildren)
{
    // Rotated, scaled and moved at every level, with awkward fractions, so that any other summation shows.
    GameObject* root = _world.CreateObject("Root");
    GameObject* middle = _world.CreateObject("Middle", root);
    GameObject* leaf = _world.CreateObject("Leaf", middle);
    GameObject* below = _world.CreateObject("Below", leaf);
    root->GetTransform().SetLocalPosition(Vec3(0.1f, -3.3f, 17.7f));
    root->GetTransform().SetLocalEulerAngles(Vec3(10.0f, 33.3f, -7.0f));
    middle->GetTransform().SetLocalScale(Vec3(1.7f, 0.3f, 2.9f));
    middle->GetTransform().SetLocalEulerAngles(Vec3(-45.0f, 12.5f, 80.1f));
    middle->GetTransform().SetLocalPosition(Vec3(-0.7f, 0.37f, 1.0f / 3.0f));
    leaf->GetTransform().SetLocalScale(Vec3(0.3f, 7.1f, 1.0f / 3.0f));
    leaf->GetTransform().SetLocalEulerAngles(Vec3(3.0f, -71.0f, 22.2f));
    const Vec3 leafAt[] = {{0.0f, 0.0f, 0.0f}, {1.0f / 7.0f, -2.9f, 1e-3f}, {123.456f, 0.001f, -77.7f}};
    for (const Vec3& at : leafAt)
    {
        leaf->GetTransform().SetLocalPosition(at);
        const Vec3 uncached = leaf->GetTransform().PositionUncached();
        const float uncachedZ = leaf->GetTransform().PositionZUncached();
        const Vec3 uncachedScale = leaf->GetTransform().LossyScaleUncached();
        Vec3 placedAt;
        Quat placedTurned;
        Vec3 placedScale;
        leaf->GetTransform().PlacementUncached(placedAt, placedTurned, placedScale);
        const Quat uncachedTurn = leaf->GetTransform().RotationUncached();
        EXPECT_EQ(uncached, leaf->GetTransform().Position());
        EXPECT_EQ(uncachedZ, leaf->GetTransform().Position().z);
        EXPECT_EQ(uncachedScale, leaf->GetTransform().LossyScale());
        EXPECT_EQ(uncachedTurn, leaf->GetTransform().Rotation());
        EXPECT_EQ(placedAt, leaf->GetTransform().Position());
        EXPECT_EQ(placedTurned, leaf->GetTransform().Rotation());
        EXPECT_EQ(placedScale, leaf->GetTransform().LossyScale());
        EXPECT_EQ(leaf->GetTransform().PositionUncached(), uncached) << "and the same once cached";
        EXPECT_EQ(leaf->GetTransform().LossyScaleUncached(), uncachedScale);
        EXPECT_EQ(leaf->GetTransform().RotationUncached(), uncachedTurn);
    }
    EXPECT_EQ(root->GetTransform().PositionUncached(), root->GetTransform().Position());
    EXPECT_EQ(root->GetTransform().PositionZUncached(), root->GetTransform().Position().z);
    EXPECT_EQ(root->GetTransform().LossyScaleUncached(), root->GetTransform().LossyScale());
    EXPECT_EQ(root->GetTransform().RotationUncached(), root->GetTransform().Rotation());

    // A reader that looked at what lies below a leaf read only uncached still sees every later move as a change.
    below->GetTransform().Position();
    const uint64_t seen = below->GetTransform().Version();
    for (float x : {5.0f, 6.0f})
    {
        root->GetTransform().SetLocalPosition(Vec3(x, 0.0f, 0.0f));
        leaf->GetTransform().PositionUncached();
        EXPECT_GT(below->GetTransform().Version(), seen);
    }
    // And one that keeps the version of what it read uncached sees the next move above it, each time.
    for (float x : {7.0f, 8.0f})
    {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        leaf->GetTransform().PlacementUncached(position, rotation, scale);
        const uint64_t read = leaf->GetTransform().Version();
        root->GetTransform().SetLocalPosition(Vec3(x, 0.0f, 0.0f));
        EXPECT_GT(leaf->GetTransform().Version(), read);
    }
    EXPECT_EQ(leaf->GetTransform().PositionUncached(), leaf->GetTransform().Position());
    EXPECT_EQ(below->GetTransform().PositionUncached(), below->GetTransform().Position());
}
