// A player who taps to start and then never touches the screen again: the ball rolls straight down the middle.
// No level of the catalogue may be won that way, the first one included (it teaches steering). The catalogue's
// levels are shared out over a few test cases so that they run side by side.
#include "GameFixture.h"

#include "game/interface/GuiController.h"

namespace
{

constexpr int SHARDS = 6;
constexpr Engine::Vec2 SCREEN_CENTRE{270.0f, 480.0f};

class HandsOff : public GameFixture, public ::testing::WithParamInterface<int>
{};

TEST_P(HandsOff, TappingToStartAndNeverSteeringLosesEveryLevel)
{
    StartMainScene();
    const int levels = static_cast<int>(Brindlemoss::Casual::SDK::LevelsManager::Instance()->Levels.size());
    ASSERT_GT(levels, 0);
    Close();
    for (int level = GetParam() + 1; level <= levels; level += SHARDS)
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        WriteStore([&](Engine::PreferencesStore& p) { p.SetInt("clevel", level); });
        Open();
        GameManager& game = StartMainScene();
        ASSERT_TRUE(H().StepUntil([&] { return game.Gui && game.Gui->ReadyToStart; }, 5.0f));
        const std::string name = game.CurrentLevelGO->Name();
        H().Tap(SCREEN_CENTRE);
        ASSERT_TRUE(H().StepUntil([&] { return game.LevelStarted; }, 2.0f)) << "the tap starts " << name;
        // Long enough for any level of the catalogue to reach its end (the validator holds a track to 600 s).
        ASSERT_TRUE(H().StepUntil([&] { return game.GameOver; }, 300.0f)) << name << " never ends";
        const auto* player = game.CurrentPlayerController.Get();
        EXPECT_TRUE(game.LastCompletionFailed)
            << name << " is won hands off with " << (player ? player->GetCollectiblesCount() : -1) << " cubes (reason "
            << game.LastCompletionReason << ")";
        Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HandsOff, ::testing::Range(0, SHARDS));

} // namespace
