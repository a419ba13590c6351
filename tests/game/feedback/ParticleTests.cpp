#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponents.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/feedback/MaterialOffsetAnimator.h"
#include "game/feedback/ParticleController.h"
#include "game/mechanics/NewMover.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

class Particles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _particles = managers->AddComponent<ParticleController>();
        Engine::GameObject* stage = _harness.World().CreateObject("Stage");
        _root = _harness.World().CreateObject("PlayerRoot", stage);
        _root->AddComponent<Brindlemoss::Casual::Ball::NewMover>();
        _game->PlayerRoot = _root;
        _harness.Step();
    }

    size_t Children(const std::string& name) const
    {
        size_t n = 0;
        for (size_t i = 0; i < _root->ChildCount(); ++i)
        {
            n += _root->Child(i).Name() == name ? 1 : 0;
        }
        return n;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    ParticleController* _particles = nullptr;
    Engine::GameObject* _root = nullptr;
};

} // namespace

TEST_F(Particles, MagnetWaveIsMadeOnceAndReusedUnlessStoppingDestroysIt)
{
    _particles->MagneticsWavePrefab = "effects/MagneticsWave";
    _particles->PlayMagneticsWaveOnPlayer(false);
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_EQ(Children("MagneticsWave"), 1u) << "a second start restarts the same wave";

    Engine::Handle<Engine::GameObject> wave = _particles->_magneticsWaveInstance;
    _particles->PlayMagneticsWaveOnPlayer(true);
    EXPECT_FALSE(wave->GetComponent<Engine::ParticleSystem>()->IsEmitting());
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_EQ(_particles->_magneticsWaveInstance, wave) << "kept between magnet phases";
    EXPECT_TRUE(wave->GetComponent<Engine::ParticleSystem>()->IsEmitting());

    _particles->MagneticWaveDestroyWhenStop = true;
    _particles->PlayMagneticsWaveOnPlayer(true);
    _harness.Step();
    EXPECT_FALSE(wave);
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_TRUE(_particles->_magneticsWaveInstance) << "a new wave after a destroying stop";
}

TEST_F(Particles, FireworkIsCreatedOnceThenSwitchedOnAndOff)
{
    _particles->FinishFireworkPrefab = "effects/FinishFirework";
    _particles->PlayFirework(false);
    EXPECT_FALSE(_particles->Firework) << "stopping before any start does nothing";
    _particles->PlayFirework(true);
    Engine::Handle<Engine::GameObject> firework = _particles->Firework;
    _particles->PlayFirework(true);
    EXPECT_EQ(_particles->Firework, firework);
    EXPECT_EQ(firework->Parent(), _root->Parent()) << "beside the player root";
    _particles->PlayFirework(false);
    EXPECT_FALSE(firework->ActiveSelf());
    _particles->PlayFirework(true);
    EXPECT_TRUE(firework->ActiveSelf());
}

TEST_F(Particles, UnsetTemplatesPlayNothing)
{
    _particles->CoinsParticleSmallPrefab = "effects/CoinsSmall";
    _harness.World().CreateObject("Ball", _root)->SetTag("Player");
    _particles->PlayCoinsCollectedOnPlayer(false);
    EXPECT_EQ(_particles->History().back(), "CoinsCollected");
    const size_t roots = _harness.World().ActiveScene().RootCount();
    _particles->PlayCoinsCollectedOnPlayer(true); // only the small one is set
    _particles->PlayGateSmash();
    _particles->PlayPlayerGrow(false);
    EXPECT_EQ(_particles->PlayRemoveCubes(), nullptr);
    EXPECT_EQ(_harness.World().ActiveScene().RootCount(), roots);
    _particles->PlayCoinsCollectedOnPlayer(false);
    EXPECT_EQ(_harness.World().ActiveScene().RootCount(), roots + 1) << "the set one plays at the ball";
}

TEST(TextureScroll, OffsetIsTimeTimesSpeedOnItsAxisOnly)
{
    Brindlemoss::RegisterGameComponents();
    Engine::HarnessOptions tenthSecondFrames;
    tenthSecondFrames.FrameSeconds = 0.1f;
    Engine::Harness harness(tenthSecondFrames);
    Engine::GameObject* belt = harness.World().CreateObject("Belt");
    auto* mesh = belt->AddComponent<Engine::MeshRenderer>();
    mesh->TextureOffsets = {Engine::Vec2(0.0f, 0.25f)};
    belt->AddComponent<MaterialOffsetAnimator>();
    harness.StepSeconds(10.0f);
    EXPECT_NEAR(mesh->TextureOffsets[0].x, -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh->TextureOffsets[0].y, 0.25f);
}
