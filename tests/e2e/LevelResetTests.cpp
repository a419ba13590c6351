// The reset between levels puts the ball where a fresh start of the program does, whatever the last level did
// with it.
#include "GameFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include "game/core/CameraController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/AutoPlayer.h"

#include <cmath>

using namespace Brindlemoss::Casual::SDK;

namespace
{

constexpr const char* LEVEL = R"({"target": 3, "length": 60,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

class LevelReset : public GameFixture
{
protected:
    Engine::Vec3 BallPosition(GameManager& game) { return game.CurrentPlayerController->GetTransform().Position(); }
};

} // namespace

TEST_F(LevelReset, AfterContinueTheBallStartsWhereAFreshStartPutsIt)
{
    TestLevels::Put("Test95_meadow", LEVEL);
    TestLevels::Put("Test96_meadow", LEVEL);
    GameManager& game = StartMainScene({"Test95_meadow", "Test96_meadow"});
    H().Step(5);
    const Engine::Vec3 fresh = BallPosition(game);
    const Engine::Vec3 freshRoot = game.PlayerRoot->GetTransform().Position();

    struct Case
    {
        const char* Name;
        Engine::Vec2 DragTo;
    };

    const Case cases[] = {{"steered to the far left", {20, 300}}, {"steered to the far right", {520, 300}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        H().Tap({270, 300});
        H().StepSeconds(0.3f);
        H().Drag({270, 300}, c.DragTo, 30);
        H().StepSeconds(0.5f);
        ASSERT_GT(std::abs(BallPosition(game).x - fresh.x), 0.2f) << "the drag moved the ball";
        game.LevelCompleted(false, false, 0);
        H().StepSeconds(4.0f);
        const auto* button = H().World().Find("Canvas/WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
        H().Tap(button->GetComponent<Engine::Graphic>()->ScreenRect().Center());
        H().StepSeconds(1.0f);
        EXPECT_NEAR(BallPosition(game).x, fresh.x, 0.01f);
        EXPECT_NEAR(BallPosition(game).z, fresh.z, 0.01f);
        EXPECT_NEAR(game.PlayerRoot->GetTransform().Position().x, freshRoot.x, 0.01f);
    }
}

// Played for real by the built-in player, finish run and all: the next level starts with the ball where a fresh
// program puts it, on every one of the first levels.
TEST_F(LevelReset, AfterRealFinishesTheNextLevelStartsCentred)
{
    GameManager& game = StartMainScene();
    H().Step(5);
    const Engine::Vec3 fresh = BallPosition(game);
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
    player->LevelsToPlay = 3;
    std::vector<Engine::Vec3> starts;
    int levels = 0;
    player->OnLevel = [&](const Brindlemoss::Services::AutoPlayer::LevelResult&) {
        ++levels;
    };
    int seen = 0;
    ASSERT_TRUE(H().StepUntil(
        [&] {
            // The moment the main screen is ready again the next level waits at its start.
            if (levels > seen && game.Gui->ReadyToStart && game.GameOver)
            {
                seen = levels;
                starts.push_back(BallPosition(game));
            }
            return levels >= 3;
        },
        900.0f));
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 0; i < starts.size(); ++i)
    {
        SCOPED_TRACE("level " + std::to_string(i + 2));
        EXPECT_NEAR(starts[i].x, fresh.x, 0.02f);
        EXPECT_NEAR(starts[i].z, fresh.z, 0.02f);
    }
}

// A run that ended steered hard to one side leaves the camera there (it stands still once the level is over); the
// level put in place next, by a win's Continue or a loss's Restart, starts with the camera and the ball centred
// as on a fresh start of the program.
TEST_F(LevelReset, AfterARunSteeredToOneSideTheNextStartIsCentredForCameraAndBall)
{
    TestLevels::Put("Test97_meadow", LEVEL);
    TestLevels::Put("Test98_meadow", LEVEL);
    GameManager& game = StartMainScene({"Test97_meadow", "Test98_meadow"});
    H().Step(5);
    Engine::Transform& camera = game.Camera->GetTransform();
    const Engine::Vec3 freshCamera = camera.Position();
    const Engine::Vec3 fresh = BallPosition(game);

    struct Case
    {
        const char* Name;
        Engine::Vec2 DragTo;
        bool Failed;
        const char* Button;
    };

    const Case cases[] = {
        {"won steered right, then Continue", {530, 300}, false, "WinWindow/Panel/ContinueGroup/Panel/ContinueButton"},
        {"lost steered left, then Restart", {10, 300}, true, "LoseWindow/Panel/ContinueGroup/Panel/RestartButton"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        H().Tap({270, 300});
        H().StepSeconds(0.3f);
        H().Drag({270, 300}, c.DragTo, 30);
        H().StepSeconds(0.5f);
        ASSERT_GT(std::abs(camera.Position().x - freshCamera.x), 0.3f) << "the camera followed the steered ball";
        game.LevelCompleted(c.Failed, false, 0);
        H().StepSeconds(6.0f);
        const Engine::GameObject* button = H().World().Find(std::string("Canvas/") + c.Button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Brindlemoss::Services::AutoPlayer::CanPress(*button->GetComponent<Engine::Button>()));
        H().Tap(button->GetComponent<Engine::Graphic>()->ScreenRect().Center());
        H().StepSeconds(1.0f);
        ASSERT_TRUE(game.GameOver) << "the next level waits for its start tap";
        EXPECT_NEAR(camera.Position().x, freshCamera.x, 0.01f);
        EXPECT_NEAR(camera.Position().y, freshCamera.y, 0.01f);
        EXPECT_NEAR(camera.Position().z, freshCamera.z, 0.01f);
        EXPECT_NEAR(BallPosition(game).x, fresh.x, 0.01f);
    }
}
