/*
 * Checks when trigger entries are reported, to whom and how often, by moving objects from the test
 * and reading the lines their TriggerLog components write. An entry gives one line on each object
 * that listens, and in the expected logs the trigger's own line comes first. GateScene serves the
 * tests of a single pair, placing the visitor before each step. The later tests build their own
 * scenes and use OnEnter to change the world from inside a callback.
 */
#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{

using Lines = std::vector<std::string>;

// Static stands for a visitor with no Rigidbody at all; the other two differ in the body's
// kinematic flag.
enum class Visitor
{
    Kinematic,
    Dynamic,
    Static,
};

// A trigger "Gate" at the origin and a small sphere "Visitor" placed by game code in every frame.
struct GateScene : PhysicsScene
{
    explicit GateScene(Visitor kind)
    {
        gate = Box("Gate", {0, 0, 0}, {1, 1, 1});
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<TriggerLog>(log);
        visitor = Sphere("Visitor", {-3, 0, 0}, 0.3f);
        visitor->AddComponent<TriggerLog>(log);
        if (kind != Visitor::Static)
        {
            auto* body = visitor->AddComponent<Rigidbody>();
            body->SetIsKinematic(kind == Visitor::Kinematic);
            // Gravity would shift a dynamic visitor during the step, and the tests place it to
            // within 2 mm.
            body->SetUseGravity(false);
        }
    }

    void Stay(float x, int frames) { StayAt({x, 0, 0}, frames); }

    // Sets the position before every step, not just once, so that whatever a step does to a
    // dynamic body is undone before the next.
    void StayAt(Vec3 at, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            visitor->GetTransform().SetPosition(at);
            Run(1);
        }
    }

    GameObject* gate;
    GameObject* visitor;
    Lines log;
};

// A single entry makes two lines, as the gate and the visitor both carry a TriggerLog on the same
// log.
const Lines ONE_ENTRY = {"Gate<Visitor", "Visitor<Gate"};

// Repeats the lines n times in order; two entries expect four lines, and n of 0 gives an empty
// log.
Lines Times(const Lines& lines, int n)
{
    Lines out;
    for (int i = 0; i < n; ++i)
    {
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

} // namespace

TEST(PhysicsTriggers, EachEntryFiresOnceOnBothObjects)
{
    struct Case
    {
        const char* Name;
        Visitor Kind;
        Lines Expected;
    };

    const Case cases[] = {
        {"kinematic body", Visitor::Kinematic, Times(ONE_ENTRY, 2)},
        {"dynamic body", Visitor::Dynamic, Times(ONE_ENTRY, 2)},
        {"static collider: static against static never reports", Visitor::Static, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GateScene s(c.Kind);
        // The gate's face is at x = -0.5 and the visitor's radius 0.3: at -0.802 they are 2 mm apart, closer than
        // Bullet's contact margin, which must not count as touching.
        s.Stay(-3, 5);      // outside
        s.Stay(-0.802f, 5); // just outside
        s.Stay(0, 10);      // enters, then stays
        s.Stay(-0.802f, 5); // leaves, but only just
        s.Stay(0, 10);      // enters again
        // Two entries with two listeners make four lines. If 2 mm counted as touching, the pair
        // would never part and the second entry would be lost; if staying inside fired again, the
        // log would be longer.
        EXPECT_EQ(s.log, c.Expected);
    }
}

TEST(PhysicsTriggers, LeavingADeepOverlapJustEndsTheTouchWhicheverWayItGoes)
{
    // The visitor sits deep in the gate, off its centre, then is put just outside (2 mm) and back: each return is
    // a new entry. Leaving through the face opposite the nearest one moves it along the normal of its deep overlap,
    // which must not keep the pair touching.
    struct Case
    {
        const char* Name;
        Vec3 Deep;
        Vec3 JustOutside;
    };

    // At x 0.15 the nearest face is the one at 0.5, 0.35 away, while the face at -0.5 is 0.65
    // away. The first case leaves through that farther one. In the middle no face is nearest, so
    // the overlap has no natural way out.
    const Case cases[] = {
        {"out past the far face", {0.15f, 0, 0}, {-0.802f, 0, 0}},
        {"out past the near face", {0.15f, 0, 0}, {0.802f, 0, 0}},
        {"out past the top from below the middle", {0, -0.15f, 0}, {0, 0.802f, 0}},
        {"out past the back from the front", {0, 0, -0.2f}, {0, 0, 0.802f}},
        {"out from the very middle", {0, 0, 0}, {0, -0.802f, 0}},
    };
    for (const Visitor kind : {Visitor::Kinematic, Visitor::Dynamic})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(kind == Visitor::Kinematic ? "kinematic body" : "dynamic body");
            GateScene s(kind);
            s.StayAt(c.Deep, 10);
            s.StayAt(c.JustOutside, 5);
            s.StayAt(c.Deep, 10);
            EXPECT_EQ(s.log, Times(ONE_ENTRY, 2));
        }
    }
}

// The visitor stays at the gate's centre throughout, so the second entry can come only from the
// switching, not from movement.
TEST(PhysicsTriggers, SwitchingATriggerOffAndOnWhileTouchingIsANewEntry)
{
    struct Case
    {
        const char* Name;
        std::function<void(GateScene&, bool)> Switch;
    };

    const Case cases[] = {
        {"collider",
         [](GateScene& s, bool on) {
             s.gate->GetComponent<BoxCollider>()->SetEnabled(on);
         }},
        {"object",
         [](GateScene& s, bool on) {
             s.gate->SetActive(on);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GateScene s(Visitor::Kinematic);
        s.Stay(0, 5);
        c.Switch(s, false);
        s.Stay(0, 5);
        // Still one entry: switching off adds no line, and neither do the five steps spent inside
        // the switched-off gate.
        EXPECT_EQ(s.log, ONE_ENTRY);
        c.Switch(s, true);
        s.Stay(0, 5);
        EXPECT_EQ(s.log, Times(ONE_ENTRY, 2));
    }
}

// A pickup hung from a carrier that game code moves in every frame, sweeping over a ball asleep on the floor.
TEST(PhysicsTriggers, TriggerCarriedByAMovingParentOntoARestingSphereFires)
{
    struct Case
    {
        const char* Name;
        bool KinematicParent;
    };

    const Case cases[] = {{"kinematic Rigidbody parent", true}, {"plain parent", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        Lines log;
        s.Box("Floor", {0, -0.5f, 0}, {4, 1, 40});
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        ball->GetGameObject().AddComponent<TriggerLog>(log);
        GameObject* carrier = s.World.CreateObject("Carrier");
        carrier->GetTransform().SetPosition({0, 0, -6});
        if (c.KinematicParent)
        {
            carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
        }
        GameObject* pickup = s.Box("Pickup", {0, 0.5f, -6}, {0.5f, 0.5f, 0.5f}, carrier);
        pickup->GetComponent<BoxCollider>()->SetIsTrigger(true);
        pickup->AddComponent<TriggerLog>(log);

        s.Run(150);
        // An awake ball would not test the case in question, so the test stops here if the 3 s
        // were not enough for it to fall asleep.
        ASSERT_TRUE(ball->IsSleeping());
        for (int frame = 0; frame < 200; ++frame)
        {
            Transform& t = carrier->GetTransform();
            // Only the carrier is moved; the pickup follows as its child. Each frame adds 3 * 0.02
            // = 0.06, so 200 frames take it from z -6 to 6, across the ball at z 0.
            t.SetPosition(t.Position() + Vec3(0, 0, 3.0f * STEP));
            s.Run(1);
        }
        EXPECT_GT(pickup->GetTransform().Position().z, 5.0f);
        // One pass gives one entry, heard by both sides, although the ball was asleep when the
        // pickup arrived.
        EXPECT_EQ(log, (Lines{"Pickup<Ball", "Ball<Pickup"}));
        EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.01f); // a trigger does not push
    }
}

// The coins reach 0.2 either side of x -0.3, 0 and 0.3, so a ball of radius 0.5 placed at x 0
// touches all three in one step. The callbacks then change the world while entries of that step
// are still to be reported.
TEST(PhysicsTriggers, CallbacksMayDestroySwitchOffAndAddBodiesSafely)
{
    PhysicsScene s;
    Lines log;
    s.Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* crate = s.Box("Crate", {10, 3, 0}, {1, 1, 1});
    auto coin = [&](const char* name, float x) {
        GameObject* o = s.Box(name, {x, 0.5f, 0}, {0.4f, 0.4f, 0.4f});
        o->GetComponent<BoxCollider>()->SetIsTrigger(true);
        return o->AddComponent<TriggerLog>(log);
    };
    TriggerLog* a = coin("A", -0.3f);
    TriggerLog* b = coin("B", 0.0f);
    GameObject* c = &coin("C", 0.3f)->GetGameObject();
    // A destroys itself and sheds the crate; B switches C off; the ball destroys whatever it touches.
    a->OnEnter = [&](Collider&) {
        s.World.Destroy(&a->GetGameObject());
        // Adding the body turns a static crate into a falling one from inside the callback.
        crate->AddComponent<Rigidbody>();
    };
    b->OnEnter = [&](Collider&) {
        // C is touched in this same step, but its turn comes after B's, so its entry must be
        // dropped.
        c->GetComponent<BoxCollider>()->SetEnabled(false);
    };
    GameObject* ball = s.Sphere("Ball", {-5, 0.5f, 0}, 0.5f);
    ball->AddComponent<Rigidbody>()->SetIsKinematic(true);
    ball->AddComponent<TriggerLog>(log)->OnEnter = [&](Collider& other) {
        // For A this is a second Destroy in one step, as A has already destroyed itself. The ball
        // still hears A, since both sides of an entry are told.
        s.World.Destroy(&other.GetGameObject());
    };

    s.Run(2);
    ball->GetTransform().SetPosition({0, 0.5f, 0});
    s.Run(1);
    // No line names C: it was switched off before its entry was due.
    EXPECT_EQ(log, (Lines{"A<Ball", "Ball<A", "B<Ball", "Ball<B"}));
    EXPECT_EQ(s.World.Find("A"), nullptr);
    EXPECT_EQ(s.World.Find("B"), nullptr);

    ball->GetTransform().SetPosition({-5, 0.5f, 0});
    s.Run(2);
    ball->GetTransform().SetPosition({0, 0.5f, 0});
    // The ball comes back over C, which must stay silent because its collider is still off. The 60
    // frames, 1.2 s, also let the crate drop from y 3 and settle on the floor at 0.5.
    s.Run(60);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsTriggers, AnObjectDestroyedByACallbackHearsNoMoreEntriesThatStep)
{
    PhysicsScene s;
    Lines log;
    for (const char* name : {"A", "B"})
    {
        // Both boxes share one place, so the ball enters them in the same step and its destruction
        // falls between the two entries.
        GameObject* o = s.Box(name, {0, 0, 0}, {0.4f, 0.4f, 0.4f});
        o->GetComponent<BoxCollider>()->SetIsTrigger(true);
        o->AddComponent<TriggerLog>(log);
    }
    GameObject* ball = s.Sphere("Ball", {-5, 0, 0}, 0.5f);
    ball->AddComponent<Rigidbody>()->SetIsKinematic(true);
    ball->AddComponent<TriggerLog>(log)->OnEnter = [&](Collider&) {
        s.World.Destroy(ball);
    };
    s.Run(1);
    ball->GetTransform().SetPosition({0, 0, 0});
    s.Run(3);
    // B's entry is dropped on both sides: neither the destroyed ball nor B, which still exists,
    // gets a line for it.
    EXPECT_EQ(log, (Lines{"A<Ball", "Ball<A"}));
    EXPECT_EQ(s.World.Find("Ball"), nullptr);
}
