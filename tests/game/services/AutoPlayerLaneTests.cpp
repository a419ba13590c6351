#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameComponents.h"
#include "game/core/GameStartHelper.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/CollectibleMagneticsComponent.h"
#include "game/services/AutoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Brindlemoss::Services::AutoPlayer;
using Mark = AutoPlayer::LaneMark;

namespace
{

constexpr float LEFT = -0.85f;
constexpr float RIGHT = 0.85f;

std::vector<float> Lanes(float left, float right)
{
    std::vector<float> lanes;
    for (float lane = left; lane <= right + 1e-4f; lane += 0.1f)
    {
        lanes.push_back(lane);
    }
    return lanes;
}

// The scores as the rule reads: every lane weighs every mark in turn, adding nothing for a mark out of its reach.
std::vector<float> PlainScores(const std::vector<Mark>& marks, float left, float right, float current)
{
    const std::vector<float> lanes = Lanes(left, right);
    std::vector<float> scores;
    for (const float lane : lanes)
    {
        scores.push_back(-0.15f * std::abs(lane - current));
    }
    for (const Mark& m : marks)
    {
        for (size_t l = 0; l < lanes.size(); ++l)
        {
            const float lane = lanes[l];
            const bool inTime = std::abs(lane - current) < m.InTimeAcross;
            if (m.HopPad)
            {
                float dx = m.X - lane;
                if (!inTime || m.Dz < 2.0f)
                {
                    dx = m.X - std::clamp(m.X, std::min(current, lane), std::max(current, lane));
                }
                scores[l] += std::abs(dx) < m.Reach ? m.Value : 0.0f;
                continue;
            }
            scores[l] += std::abs(m.X - lane) < m.Reach ? (inTime ? 1.0f : 0.3f) * m.Value : 0.0f;
        }
    }
    return scores;
}

float PlainBest(const std::vector<float>& scores, float left, float right, float current)
{
    const std::vector<float> lanes = Lanes(left, right);
    float best = current;
    float bestScore = -1e9f;
    for (size_t l = 0; l < lanes.size(); ++l)
    {
        if (scores[l] > bestScore + 1e-4f)
        {
            bestScore = scores[l];
            best = lanes[l];
        }
    }
    return best;
}

// Each lane's score and the lane chosen are those of the plain rule (a score of -0 and one of +0 are the same).
void ExpectAsThePlainRule(const std::vector<Mark>& marks, float left, float right, float current)
{
    std::vector<float> scores;
    const float chosen = AutoPlayer::BestLane(marks, left, right, current, &scores);
    const std::vector<float> plain = PlainScores(marks, left, right, current);
    ASSERT_EQ(scores.size(), plain.size());
    for (size_t l = 0; l < plain.size(); ++l)
    {
        EXPECT_EQ(scores[l], plain[l]) << "lane " << l;
    }
    EXPECT_EQ(chosen, PlainBest(plain, left, right, current));
}

Mark Cube(float x, float dz, float value = 1.0f)
{
    return {false, x, dz, 0.36f, value, dz * 0.35f + 0.2f};
}

Mark Wall(float x, float dz, float reach)
{
    return {false, x, dz, reach, -100.0f * (8.0f - dz), dz * 0.35f + 0.2f};
}

struct LaneCase
{
    std::string Name;
    std::vector<Mark> Marks;
    float Current;
    float ExpectedLane; // within a hundredth
};

} // namespace

TEST(AutoPlayerLanes, ChoosesTheLaneAPersonWouldAndScoresEachLaneAsThePlainRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<LaneCase> cases = {
        {"nothing ahead: the lane nearest the ball", {}, 0.02f, 0.05f},
        {"cubes on the far left draw it to the nearest lane that reaches them",
         {Cube(-0.8f, 3.0f), Cube(-0.8f, 3.5f)},
         0.0f,
         -0.45f},
        {"cubes on the far right, the ball at the left edge", {Cube(0.84f, 8.0f)}, -0.85f, 0.55f},
        {"a wall across the middle sends it to the side nearer", {Wall(0.0f, 4.0f, 0.7f)}, 0.1f, 0.75f},
        {"a wall and cubes beside it", {Wall(-0.3f, 3.0f, 0.6f), Cube(0.6f, 5.0f)}, -0.3f, 0.35f},
        {"a thing off the track to the right counts nowhere", {Cube(5.0f, 3.0f), Cube(-0.3f, 4.0f)}, 0.0f, -0.05f},
        {"a thing off the track to the left counts nowhere", {Cube(-7.0f, 3.0f, 50.0f)}, 0.3f, 0.25f},
        {"a reach wider than the track counts on every lane", {{false, 0.0f, 3.0f, 9.0f, 5.0f, 1.25f}}, 0.0f, -0.05f},
        {"a reach of nothing counts on no lane", {{false, 0.15f, 3.0f, 0.0f, 5.0f, 1.25f}}, -0.3f, -0.35f},
        {"a mark not a number counts nowhere", {Cube(nan, 3.0f), Cube(0.4f, 3.0f)}, 0.0f, 0.05f},
        {"an endless reach counts everywhere", {{false, 0.3f, 3.0f, inf, 5.0f, 1.25f}}, 0.5f, 0.45f},
        {"a hop pad in the middle is gone round",
         {{true, 0.0f, 3.0f, 0.65f, -9.0f, 1.25f}, Cube(0.0f, 6.0f)},
         0.0f,
         -0.65f},
    };
    for (const LaneCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ExpectAsThePlainRule(c.Marks, LEFT, RIGHT, c.Current);
        EXPECT_NEAR(AutoPlayer::BestLane(c.Marks, LEFT, RIGHT, c.Current), c.ExpectedLane, 0.01f);
    }
}

// A mark the last representable step inside a lane's reach counts on that lane, one the next step out does not,
// at either end of its reach and for every lane.
TEST(AutoPlayerLanes, AMarkAtTheVeryEdgeOfItsReachCountsExactlyAsThePlainRule)
{
    const std::vector<float> lanes = Lanes(LEFT, RIGHT);
    for (const float reach : {0.36f, 0.05f, 0.6f})
    {
        for (size_t l = 0; l < lanes.size(); ++l)
        {
            for (const float side : {-1.0f, 1.0f})
            {
                // The farthest x on this side for which |x - lane| < reach still holds.
                float x = lanes[l] + side * reach;
                while (std::abs(x - lanes[l]) < reach)
                {
                    x = std::nextafter(x, side * 10.0f);
                }
                while (!(std::abs(x - lanes[l]) < reach))
                {
                    x = std::nextafter(x, lanes[l]);
                }
                for (const float at : {x, std::nextafter(x, side * 10.0f)})
                {
                    SCOPED_TRACE("lane " + std::to_string(l) + " reach " + std::to_string(reach) + " side " +
                                 std::to_string(side));
                    ExpectAsThePlainRule({{false, at, 4.0f, reach, 2.0f, 0.5f}}, LEFT, RIGHT, 0.0f);
                }
            }
        }
    }
}

// The track's limits change as it narrows and widens: each look scores the lanes between the limits of that look,
// one limit changing or both, and back again.
TEST(AutoPlayerLanes, LanesFollowTheLimitsOfEachLook)
{
    struct Limits
    {
        float Left;
        float Right;
    };

    const std::vector<Limits> looks = {{-0.85f, 0.85f}, {-0.85f, 0.45f}, {-0.35f, 0.45f}, {-0.35f, 0.45f},
                                       {-0.35f, 0.85f}, {-0.85f, 0.85f}, {-0.6f, 0.6f},   {-0.85f, 0.85f}};
    const std::vector<Mark> marks = {Cube(0.7f, 3.0f), Cube(-0.7f, 3.5f, 1.2f), Wall(0.0f, 5.0f, 0.5f)};
    for (size_t i = 0; i < looks.size(); ++i)
    {
        SCOPED_TRACE("look " + std::to_string(i));
        ExpectAsThePlainRule(marks, looks[i].Left, looks[i].Right, 0.1f);
    }
}

// Many tracks drawn at random, with narrower lane limits as the track allows: the same scores as the plain rule.
TEST(AutoPlayerLanes, RandomTracksScoreAsThePlainRule)
{
    uint64_t state = 12345;
    const auto next = [&state](float low, float high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    };
    for (int track = 0; track < 400; ++track)
    {
        const float left = next(-0.9f, -0.4f);
        const float right = next(0.4f, 0.9f);
        const float current = next(left, right);
        std::vector<Mark> marks;
        const int count = static_cast<int>(next(0.0f, 30.0f));
        for (int i = 0; i < count; ++i)
        {
            const float dz = next(-0.5f, 9.0f);
            const bool hop = next(0.0f, 1.0f) < 0.1f;
            marks.push_back({hop, next(-1.5f, 1.5f), dz, next(0.0f, 1.2f), next(-300.0f, 3.0f), dz * 0.35f + 0.2f});
        }
        SCOPED_TRACE("track " + std::to_string(track));
        ExpectAsThePlainRule(marks, left, right, current);
    }
}

namespace
{

// A bare world with the built-in player and one thing at a time on the track in front of it.
class TrackAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        player = world.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    }

    Engine::GameObject* Thing(Engine::Vec3 at)
    {
        Engine::GameObject* thing = world.CreateObject("Thing");
        thing->GetTransform().SetPosition(at);
        thing->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vec3(0.4f));
        return thing;
    }

    // The reach of each mark the player sees now, after a frame for the changes to settle. The list of marks is
    // kept from one look to the next, as the player keeps its own.
    std::vector<float> Reaches()
    {
        world.Frame(1.0f / 60.0f);
        player->SeeTrack(marks);
        std::vector<float> reaches;
        for (const AutoPlayer::LaneMark& m : marks)
        {
            reaches.push_back(std::round(m.Reach * 100.0f) / 100.0f);
        }
        return reaches;
    }

    Engine::Runtime world;
    AutoPlayer* player = nullptr;
    std::vector<AutoPlayer::LaneMark> marks;
};

} // namespace

// What the player makes of a thing follows the components its object has now and what they say, whether the same
// collider was seen before or another one comes in its place.
TEST_F(TrackAhead, AThingIsSeenAsWhatItsComponentsMakeItNow)
{
    using namespace Brindlemoss::Casual;
    Engine::GameObject* thing = Thing({0.3f, 0.5f, 3.0f});
    thing->AddComponent<Ball::CollectibleController>();
    SDK::GameEndHelper* end = nullptr;
    Ball::CollectibleMagneticsComponent* magnet = nullptr;

    struct Step
    {
        std::string Name;
        std::function<void()> Change;
        std::vector<float> Reaches; // a cube 0.36, a coin 0.45, a magnet 0.5, this wall 0.58
    };

    const std::vector<Step> steps = {
        {"a cube", [] {}, {0.36f}},
        {"still a cube when looked at again", [] {}, {0.36f}},
        {"a cube the ball is passing is too late to reach",
         [&] {
             thing->GetTransform().SetPosition({0.3f, 0.5f, 0.1f});
         },
         {}},
        {"and one ahead again counts",
         [&] {
             thing->GetTransform().SetPosition({0.3f, 0.5f, 3.0f});
         },
         {0.36f}},
        {"its cube taken off and a failing end put on: a wall",
         [&] {
             world.Destroy(thing->GetComponent<Ball::CollectibleController>());
             end = thing->AddComponent<SDK::GameEndHelper>();
             end->isFailed = true;
         },
         {0.58f}},
        {"an end that no longer fails is nothing to steer by", [&] { end->isFailed = false; }, {}},
        {"and a wall again once it fails", [&] { end->isFailed = true; }, {0.58f}},
        {"gone, and a coin in its place",
         [&] {
             world.Destroy(thing);
             world.Frame(1.0f / 60.0f);
             thing = Thing({0.3f, 0.5f, 3.0f});
             thing->AddComponent<Ball::CollectibleItemTrigger>();
         },
         {0.45f}},
        {"a magnet put on beside the coin: still the coin, found first",
         [&] { magnet = thing->AddComponent<Ball::CollectibleMagneticsComponent>(); },
         {0.45f}},
        {"the coin taken off: the magnet",
         [&] { world.Destroy(thing->GetComponent<Ball::CollectibleItemTrigger>()); },
         {0.5f}},
        {"a used magnet is nothing to steer by", [&] { magnet->alreadyUsed = true; }, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.Name);
        step.Change();
        EXPECT_EQ(Reaches(), step.Reaches);
    }
}
