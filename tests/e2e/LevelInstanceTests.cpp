/*
 * Checks a built level and what surrounds it: the track animation, the star and gambling values,
 * the chest and gambling section, graphics presets and the camera. The tests start the main scene,
 * take live objects from GameManager or the singletons, change their fields or call their methods,
 * and read the result back. Several checks depend on StartGame, since neither the track nor the
 * camera reacts before a level is being played. Objects belonging to a level or a ball have to be
 * fetched again after a change replaces them.
 */
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"

#include "game/core/CameraController.h"
#include "game/feedback/GraphicsManager.h"
#include "game/feedback/ParticleController.h"
#include "game/meta/SkinsController.h"

using namespace Brindlemoss::Casual::SDK;

TEST_F(GameFixture, TrackAnimationStopsResumesAndSlowsAsTheLevelSays)
{
    GameManager& game = StartMainScene();
    LevelController& level = *game.CurrentLevelController;
    Engine::Animator& track = *game.CurrentLevelGO->GetComponent<Engine::Animator>();

    level.StopStartLevel(true);
    EXPECT_EQ(track.CurrentStateName(0), "LevelIdle") << "a level that never started stays untouched";
    EXPECT_FLOAT_EQ(track.Speed(), 1.0f);

    game.StartGame();
    EXPECT_EQ(track.CurrentStateName(0), "GameRotation");
    EXPECT_FLOAT_EQ(track.Speed(), 1.2f);
    level.StopStartLevel(true);
    EXPECT_FLOAT_EQ(track.Speed(), 0.0f);
    level.StopStartLevel(false);
    EXPECT_FLOAT_EQ(track.Speed(), 1.2f) << "resuming sets the multiplier, it does not multiply again";

    level.StartSlowingLevel();
    // Slowing runs over many frames, so the test steps until the level clears the flag itself and
    // fails if that takes more than 5 s.
    ASSERT_TRUE(H().StepUntil([&] { return !level.SlowingStarted; }, 5.0f));
    EXPECT_LE(track.Speed(), 0.05f);
    EXPECT_TRUE(game.GameOver) << "the slowed track ends the gambling run as a win";
    EXPECT_EQ(game.CurrentLevel, 2);
}

TEST_F(GameFixture, LevelInstanceAnswers)
{
    GameManager& game = StartMainScene();
    LevelController& level = *game.CurrentLevelController;
    level.NeededProgression = 120;
    level.ThirdStarValue = 0;
    // A third star value of 0 means that none is set, and the answer is then one and a half times
    // the needed progression: 120 * 1.5 = 180. Any set value, such as 150 below, is returned as it
    // is.
    EXPECT_EQ(level.GetThirdValue(), 180);
    level.ThirdStarValue = 150;
    EXPECT_EQ(level.GetThirdValue(), 150);

    // With the creation defaults (the shipped levels tune their own rates) and no cubes on the ball: the rate
    // is the 80 % rate, 150 cubes a second; the next call is 5 lower.
    level.cpsSkilledGambling = 150;
    level.cpsRandomGambling = 150;
    // The result is the time between two cubes, one divided by the rate. It uses the rate as it
    // stood before this call lowered it, so 150 gives 1/150 s and leaves 145.
    EXPECT_FLOAT_EQ(level.GetGamblingCubesRemoveFrequency(), 1.0f / 150.0f);
    EXPECT_EQ(level.cpsSkilledGambling, 145);
    level.GetGamblingCubesRemoveFrequency();
    EXPECT_EQ(level.cpsSkilledGambling, 140);
}

TEST_F(GameFixture, NormalLevelsHideTheChestAndPlaceThePresetsGamblingRun)
{
    TestLevels::Put("Test10_meadow", R"({"preset": "Preset_3", "target": 1, "pieces": [{"type": "cubes", "z": 5}]})");
    TestLevels::Put("Test11_b", R"({"preset": "Preset_7", "target": 1, "bonus": true,
        "pieces": [{"type": "cubes", "z": 5}]})");
    GameManager& game = StartMainScene({"Test10_meadow", "Test11_b"});
    Engine::GameObject* level = game.CurrentLevelGO.Get();
    EXPECT_FALSE(level->Find("Finish")->ActiveSelf());
    EXPECT_NE(level->Find("GamblingChunk_Preset_3"), nullptr);
    EXPECT_TRUE(ParticleController::Instance()->SnowShown()) << "Preset_3 brings snow";
    EXPECT_EQ(GraphicsManager::Instance()->CurrentPreset(), GraphicsPresetsEnum::Preset_3);

    game.StartGame();
    game.LevelCompleted(false, false, 0);
    game.NextLevel(false, false, false);
    H().Step();
    // The earlier pointer belongs to the first level, which NextLevel has replaced, so it must not
    // be used from here on.
    level = game.CurrentLevelGO.Get();
    EXPECT_EQ(level->Name(), "Test11_b");
    EXPECT_TRUE(level->Find("Finish")->ActiveSelf()) << "a bonus level ends at its chest";
    // The bonus level names a preset too, yet gets no gambling section.
    EXPECT_EQ(level->Find("GamblingChunk_Preset_7"), nullptr);
    EXPECT_FALSE(ParticleController::Instance()->SnowShown());
}

TEST_F(GameFixture, GraphicsPresetsApplyOnlyWhatTheyOverride)
{
    StartMainScene();
    GraphicsManager& graphics = *GraphicsManager::Instance();
    auto& render = H().World().Render();

    graphics.GraphicsPresets.clear();
    GraphicsPresetsSettings fog;
    fog.GraphicPreset = GraphicsPresetsEnum::Preset_1;
    // Fog values are applied only when this switch is set. The second preset leaves it off, so
    // changing to it must keep the end distance of 77.
    fog.PresetSettings.OverrideFogSettings = true;
    fog.PresetSettings.UseFog = true;
    fog.PresetSettings.FogEndDistance = 77.0f;
    GraphicsPresetsSettings plain;
    plain.GraphicPreset = GraphicsPresetsEnum::Preset_2;
    plain.PresetSettings.UseSnowEffect = true;
    plain.PresetSettings.UseSky = false;
    GraphicsPresetsSettings shadowed = fog;
    shadowed.PresetSettings.FogEndDistance = 5.0f; // a second row for Preset_1 is never used
    // Order matters: the first row that matches a preset wins, and the camera check below reaches
    // the Preset_2 row by its index, 1.
    graphics.GraphicsPresets = {fog, plain, shadowed};

    graphics.ChangePreset(GraphicsPresetsEnum::Preset_1);
    EXPECT_FLOAT_EQ(render.FogEndDistance, 77.0f);
    graphics.ChangePreset(GraphicsPresetsEnum::Preset_2);
    EXPECT_FLOAT_EQ(render.FogEndDistance, 77.0f) << "Preset_2 leaves the fog of Preset_1";
    EXPECT_TRUE(ParticleController::Instance()->SnowShown()) << "snow and backdrops apply without switches";
    EXPECT_FALSE(graphics.Sky->ActiveSelf());

    Engine::LogCapture log;
    graphics.ChangePreset(GraphicsPresetsEnum::Preset_6);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "No graphics settings found for Preset_6 preset"), 1);

    // Without a camera to change, the preset must log an error and carry on; the switch set on the
    // next line is what makes it look for one.
    graphics.MainCamera = nullptr;
    graphics.GraphicsPresets[1].PresetSettings.OverrideCameraSettings = true;
    graphics.ChangePreset(GraphicsPresetsEnum::Preset_2);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Overriding camera settings failed"), 1);
}

TEST_F(GameFixture, CameraFollowsTheBallOnlyWhileALevelIsPlayed)
{
    GameManager& game = StartMainScene();
    CameraController& camera = *game.Camera;
    const Engine::Vec3 rest = camera.GetTransform().Position();
    // Moving the ball's root gives a following camera something to react to; otherwise an
    // unchanged position would prove nothing.
    game.PlayerRoot->GetTransform().SetPosition({0.5f, 0.0f, 0.0f});
    H().Step(10);
    EXPECT_EQ(camera.GetTransform().Position(), rest) << "before the start tap the camera stays";

    game.StartGame();
    H().Step(2);
    const Engine::Vec3 ball = game.CurrentPlayerController->GetTransform().Position();
    // Following keeps the camera at the ball's position plus a fixed offset, compared with a small
    // tolerance for rounding.
    EXPECT_NEAR(camera.GetTransform().Position().x, ball.x + camera.offset.x, 1e-4f);

    // A new skin replaces the ball; the camera follows the new one from the next played frame.
    SkinsController::Instance()->ChangeSkin(12, false);
    H().Step(2);
    const Engine::Vec3 newBall = game.CurrentPlayerController->GetTransform().Position();
    EXPECT_NEAR(camera.GetTransform().Position().y, newBall.y + camera.offset.y, 1e-4f);
    // Compares addresses, so the camera must hold the new ball itself and not merely stand where
    // it should.
    EXPECT_EQ(camera.player.Get(), &game.CurrentPlayerController->GetGameObject());
    EXPECT_EQ(H().Prefs().GetInt("cskin"), 12);
}
