// Cost of the physics step.
//
// `PhysicsBench` runs the Google Benchmark cases: one step of a track carrying 2,000 collectibles past the ball, the
// same step with a box query in front of the ball after it, and one of a track carrying trigger zones through the
// ball.
// `PhysicsBench shed400` runs the cube-shedding scenario through the engine and against raw Bullet, five times
// each, and prints the medians. The scenario is the gambling run's: cubes drop out of the ball's sphere onto the
// moving track, on a layer the ball's ignores. The engine sheds them as the game does, each with the game's
// DetachedCollectible, which gives a cube's physics up once it can no longer matter; the raw Bullet twin keeps
// every body to the end. "resting" counts the cubes still on the track at the end, the same in both if giving
// the physics up changed nothing anyone sees.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include "game/mechanics/DetachedCollectible.h"
#include "game/mechanics/PlayerController.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace Engine;

constexpr float STEP = 0.02f;
constexpr float TRACK_SPEED = 12.0f; // units per second along -Z
constexpr float TRACK_MOVE = TRACK_SPEED * STEP;
const Vec3 TRACK_SIZE{4.0f, 0.5f, 200.0f}; // top at y = 0, -Z end at z = -10
const Vec3 TRACK_START{0.0f, -0.25f, 90.0f};
constexpr float BALL_RADIUS = 0.5f;
const Vec3 BALL_START{0.0f, 0.5f, 0.0f};
constexpr int COLLECTIBLE_LAYER = 9;

// ---------------------------------------------------------------------------------------------------------
// One step with 2,000 collectibles on a moving track

// Slides the track along -Z before every step; once most of it has passed the ball it jumps back, so that any
// number of iterations keeps collectibles coming.
class TrackMover : public Component
{
    ENGINE_COMPONENT("TrackMover")
public:
    float WrapBelowZ = -1e30f;
    float WrapBy = 0.0f;

protected:
    void FixedUpdate() override
    {
        Vec3 p = GetTransform().Position();
        p.z -= TRACK_MOVE;
        if (p.z < WrapBelowZ)
        {
            p.z += WrapBy;
        }
        GetTransform().SetPosition(p);
    }
};

class EntryCounter : public Component
{
    ENGINE_COMPONENT("EntryCounter")
public:
    int64_t Entries = 0;

    void OnTriggerEnter(Collider&) override { ++Entries; }
};

// The track with its collectibles and the ball on it, settled for ten steps; returns the ball's entry counter.
EntryCounter* BuildCollectibleTrack(Runtime& world)
{
    GameObject* track = world.CreateObject("Track");
    track->GetTransform().SetPosition(TRACK_START);
    track->AddComponent<BoxCollider>()->SetSize(TRACK_SIZE);
    auto* mover = track->AddComponent<TrackMover>();
    mover->WrapBelowZ = TRACK_START.z - 120.0f;
    mover->WrapBy = 120.0f;
    // Five lanes of 400 small boxes, 0.5 apart, resting on the track's top.
    for (int i = 0; i < 2000; ++i)
    {
        GameObject* item = world.CreateObject("Collectible", track);
        item->SetLayer(COLLECTIBLE_LAYER);
        item->GetTransform().SetLocalPosition(
            {-1.6f + 0.8f * static_cast<float>(i % 5), 0.45f, -100.0f + 0.5f * static_cast<float>(i / 5)});
        auto* box = item->AddComponent<BoxCollider>();
        box->SetSize(Vec3(0.3f));
        box->SetIsTrigger(true);
    }
    GameObject* ball = world.CreateObject("Ball");
    ball->GetTransform().SetPosition(BALL_START);
    ball->AddComponent<SphereCollider>()->SetRadius(BALL_RADIUS);
    auto* body = ball->AddComponent<Rigidbody>();
    body->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    auto* counter = ball->AddComponent<EntryCounter>();

    for (int i = 0; i < 10; ++i)
    {
        world.Frame(STEP);
    }
    return counter;
}

void BM_StepWith2000TriggersOnAMovingTrack(benchmark::State& state)
{
    Runtime world;
    EntryCounter* counter = BuildCollectibleTrack(world);
    for (auto _ : state)
    {
        world.Frame(STEP);
    }
    state.counters["entries/step"] =
        benchmark::Counter(static_cast<double>(counter->Entries), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_StepWith2000TriggersOnAMovingTrack)->Unit(benchmark::kMillisecond);

// The built-in player's look along the track: a box query in front of the ball after each step of the same track,
// most of whose collectibles are far behind or far ahead of it.
void BM_LookAheadQueryOnAMovingTrack(benchmark::State& state)
{
    Runtime world;
    BuildCollectibleTrack(world);
    std::vector<Collider*> nearby;
    size_t seen = 0;
    for (auto _ : state)
    {
        world.Frame(STEP);
        world.System<PhysicsWorld>().OverlapBounds(Vec3(-2.0f, -0.5f, -0.7f), Vec3(2.0f, 1.5f, 6.0f), nearby);
        seen += nearby.size();
    }
    state.counters["seen/query"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LookAheadQueryOnAMovingTrack)->Unit(benchmark::kMillisecond);

// One step with the ball inside the zones of a gambling run: a row of long trigger boxes across the track that
// the track carries past the ball, so that the ball is always deep inside one of them.
void BM_StepWithTheBallInsideTriggerZones(benchmark::State& state)
{
    Runtime world;
    GameObject* track = world.CreateObject("Track");
    track->GetTransform().SetPosition(TRACK_START);
    track->AddComponent<BoxCollider>()->SetSize(TRACK_SIZE);
    auto* mover = track->AddComponent<TrackMover>();
    mover->WrapBelowZ = TRACK_START.z - 120.0f;
    mover->WrapBy = 120.0f;
    for (int i = 0; i < 40; ++i)
    {
        GameObject* zone = world.CreateObject("Zone", track);
        zone->GetTransform().SetLocalPosition({0.0f, 1.25f, -100.0f + 5.0f * static_cast<float>(i)});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({TRACK_SIZE.x, 2.0f, 5.0f});
        box->SetIsTrigger(true);
    }
    GameObject* ball = world.CreateObject("Ball");
    ball->GetTransform().SetPosition(BALL_START);
    ball->AddComponent<SphereCollider>()->SetRadius(BALL_RADIUS);
    auto* body = ball->AddComponent<Rigidbody>();
    body->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    auto* counter = ball->AddComponent<EntryCounter>();

    for (int i = 0; i < 10; ++i)
    {
        world.Frame(STEP);
    }
    for (auto _ : state)
    {
        world.Frame(STEP);
    }
    state.counters["entries/step"] =
        benchmark::Counter(static_cast<double>(counter->Entries), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_StepWithTheBallInsideTriggerZones)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------------
// Shedding 400 cubes onto the moving track: the engine against raw Bullet

constexpr int SHED_STEPS = 500;
constexpr int SHED_CUBES = 400;
constexpr int SHED_PER_STEP = 3;
constexpr float CUBE_HALF = 0.06f;
constexpr float CUBE_MASS = 0.05f;
constexpr uint32_t SHED_SEED = 0x2545F491u;
constexpr int SHED_RUNS = 5;
constexpr int BALL_LAYER = Brindlemoss::Casual::Ball::PlayerController::GAMBLING_LAYER;
constexpr int SHED_LAYER = Brindlemoss::Casual::Ball::PlayerController::SHED_CUBE_LAYER;
// Raw Bullet's collision filter for the same rule.
constexpr int BALL_GROUP = 1 << 1;
constexpr int SHED_GROUP = 1 << 2;
constexpr int TRACK_GROUP = 1 << 0;

// Both variants draw the same offsets in the same order: x, y, z per cube.
struct XorShift
{
    uint32_t State = SHED_SEED;

    float Range(float lo, float hi)
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return lo + (hi - lo) * (static_cast<float>(State >> 8) / static_cast<float>((1u << 24) - 1));
    }

    Vec3 CubeOffset()
    {
        const float x = Range(-0.6f, 0.6f);
        const float y = Range(0.2f, 0.8f);
        const float z = Range(-0.6f, 0.6f);
        return {x, y, z};
    }
};

struct ShedResult
{
    double Milliseconds = 0.0;
    int Resting = 0;
};

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game's side of the scenario: moves the track and sheds cubes before every step.
class Shedder : public Component
{
    ENGINE_COMPONENT("Shedder")
public:
    GameObject* Track = nullptr;
    GameObject* Ball = nullptr;
    std::vector<GameObject*> Cubes;

protected:
    void FixedUpdate() override
    {
        Transform& track = Track->GetTransform();
        track.SetPosition(track.Position() - Vec3(0.0f, 0.0f, TRACK_MOVE));
        for (int i = 0; i < SHED_PER_STEP && static_cast<int>(Cubes.size()) < SHED_CUBES; ++i)
        {
            GameObject* cube = GetRuntime().CreateObject("Cube");
            cube->SetLayer(SHED_LAYER);
            cube->GetTransform().SetPosition(Ball->GetTransform().Position() + _random.CubeOffset());
            cube->AddComponent<BoxCollider>()->SetSize(Vec3(2.0f * CUBE_HALF));
            auto* body = cube->AddComponent<Rigidbody>();
            body->SetMass(CUBE_MASS);
            body->SetAngularDrag(0.0f);
            cube->AddComponent<Brindlemoss::Casual::Ball::DetachedCollectible>();
            Cubes.push_back(cube);
        }
    }

private:
    XorShift _random;
};

ShedResult RunEngineShed()
{
    Runtime world;
    GameObject* track = world.CreateObject("Track");
    track->GetTransform().SetPosition(TRACK_START);
    track->AddComponent<BoxCollider>()->SetSize(TRACK_SIZE);
    world.System<PhysicsWorld>().IgnoreLayerCollision(BALL_LAYER, SHED_LAYER);
    GameObject* ball = world.CreateObject("Ball");
    ball->SetLayer(BALL_LAYER);
    ball->GetTransform().SetPosition(BALL_START);
    ball->AddComponent<SphereCollider>()->SetRadius(BALL_RADIUS);
    auto* body = ball->AddComponent<Rigidbody>();
    body->SetAngularDrag(0.0f);
    body->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    auto* shedder = world.CreateObject("Shedder")->AddComponent<Shedder>();
    shedder->Track = track;
    shedder->Ball = ball;
    // Start-up: the bodies exist at their starting poses before the first move, as in the raw variant.
    world.System<PhysicsWorld>().SyncTransforms();

    const Clock::time_point start = Clock::now();
    for (int step = 0; step < SHED_STEPS; ++step)
    {
        world.Frame(STEP);
    }
    ShedResult result;
    result.Milliseconds = MillisecondsSince(start);
    result.Resting = static_cast<int>(std::count_if(shedder->Cubes.begin(), shedder->Cubes.end(), [](GameObject* c) {
        return c->GetTransform().Position().y > -1.0f;
    }));
    return result;
}

ShedResult RunBulletShed()
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));

    btBoxShape trackShape(btVector3(TRACK_SIZE.x, TRACK_SIZE.y, TRACK_SIZE.z) * 0.5f);
    btSphereShape ballShape(BALL_RADIUS);
    btBoxShape cubeShape(btVector3(CUBE_HALF, CUBE_HALF, CUBE_HALF));
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    btTransform trackPose(btQuaternion::getIdentity(), btVector3(TRACK_START.x, TRACK_START.y, TRACK_START.z));
    btRigidBody::btRigidBodyConstructionInfo trackInfo(0.0f, nullptr, &trackShape);
    trackInfo.m_startWorldTransform = trackPose;
    btRigidBody* track = bodies.emplace_back(std::make_unique<btRigidBody>(trackInfo)).get();
    track->setCollisionFlags(track->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    track->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(track, TRACK_GROUP, -1);

    btVector3 ballInertia;
    ballShape.calculateLocalInertia(1.0f, ballInertia);
    btRigidBody::btRigidBodyConstructionInfo ballInfo(1.0f, nullptr, &ballShape, ballInertia);
    ballInfo.m_startWorldTransform.setOrigin(btVector3(BALL_START.x, BALL_START.y, BALL_START.z));
    btRigidBody* ball = bodies.emplace_back(std::make_unique<btRigidBody>(ballInfo)).get();
    ball->setLinearFactor(btVector3(0.0f, 1.0f, 0.0f));
    world.addRigidBody(ball, BALL_GROUP, ~SHED_GROUP);

    btVector3 cubeInertia;
    cubeShape.calculateLocalInertia(CUBE_MASS, cubeInertia);
    std::vector<btRigidBody*> cubes;
    XorShift random;

    const Clock::time_point start = Clock::now();
    for (int step = 0; step < SHED_STEPS; ++step)
    {
        trackPose.getOrigin().setZ(trackPose.getOrigin().z() - TRACK_MOVE);
        track->setWorldTransform(trackPose);
        for (int i = 0; i < SHED_PER_STEP && static_cast<int>(cubes.size()) < SHED_CUBES; ++i)
        {
            const Vec3 offset = random.CubeOffset();
            btRigidBody::btRigidBodyConstructionInfo info(CUBE_MASS, nullptr, &cubeShape, cubeInertia);
            info.m_startWorldTransform.setOrigin(ball->getWorldTransform().getOrigin() +
                                                 btVector3(offset.x, offset.y, offset.z));
            btRigidBody* cube = bodies.emplace_back(std::make_unique<btRigidBody>(info)).get();
            world.addRigidBody(cube, SHED_GROUP, ~BALL_GROUP);
            cubes.push_back(cube);
        }
        world.stepSimulation(STEP, 0);
    }
    ShedResult result;
    result.Milliseconds = MillisecondsSince(start);
    result.Resting = static_cast<int>(std::count_if(
        cubes.begin(), cubes.end(), [](btRigidBody* c) { return c->getWorldTransform().getOrigin().y() > -1.0f; }));
    for (auto& b : bodies)
    {
        world.removeRigidBody(b.get());
    }
    return result;
}

ShedResult Median(std::vector<ShedResult> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const ShedResult& a, const ShedResult& b) { return a.Milliseconds < b.Milliseconds; });
    ShedResult median = runs[runs.size() / 2];
    std::vector<int> resting;
    for (const ShedResult& r : runs)
    {
        resting.push_back(r.Resting);
    }
    std::sort(resting.begin(), resting.end());
    median.Resting = resting[resting.size() / 2];
    return median;
}

void PrintShed(const char* name, const ShedResult& r)
{
    std::printf("%s shed-400: %.1f ms, %.2f ms/step, resting %d\n", name, r.Milliseconds, r.Milliseconds / SHED_STEPS,
                r.Resting);
}

int RunShed400()
{
    // Alternating runs share out whatever the machine does meanwhile.
    std::vector<ShedResult> engine;
    std::vector<ShedResult> bullet;
    for (int run = 0; run < SHED_RUNS; ++run)
    {
        engine.push_back(RunEngineShed());
        bullet.push_back(RunBulletShed());
    }
    PrintShed("engine", Median(engine));
    PrintShed("bullet", Median(bullet));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "shed400") == 0)
    {
        return RunShed400();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
