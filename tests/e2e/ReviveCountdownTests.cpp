// The lose window's countdown dial shows only while a revive is on offer, beside the Revive button, and empties
// as the offer runs out with the seconds left written in it.
#include "GameFixture.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/interface/GuiController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/ads/MopubAdsManager.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// The ten cubes come with no end piece, so the test does not wait for a finish but ends the run
// itself through LevelCompleted.
constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

class ReviveCountdown : public GameFixture
{
protected:
    Engine::GameObject& Ui(const std::string& path) { return *H().World().Find("Canvas/" + path); }

    const Engine::GameObject& Ring() { return Ui("LoseWindow/Panel/Countdown/Ring"); }

    float Fill() { return Ui("LoseWindow/Panel/Countdown/Ring/Fill").GetComponent<Engine::Image>()->FillAmount(); }

    std::string SecondsLeft()
    {
        return Ui("LoseWindow/Panel/Countdown/Ring/Seconds").GetComponent<Engine::Text>()->GetText();
    }

    Engine::UiRect ScreenRect(const std::string& path)
    {
        return Ui(path).GetComponent<Engine::Graphic>()->ScreenRect();
    }

    bool Shown(const std::string& path) { return Ui(path + "/Panel").ActiveInHierarchy(); }
};

} // namespace

TEST_F(ReviveCountdown, TheDialShowsOnlyWhileAReviveIsOnOfferBesideItsButtonWithTheSecondsLeft)
{
    struct Case
    {
        const char* Name;
        bool Revive;
    };

    for (const Case& c : {Case{"a loss with a revive and a video ready", true}, Case{"a loss without a revive", false}})
    {
        SCOPED_TRACE(c.Name);
        TestLevels::Put("Test97_meadow", END_LEVEL);
        GameManager& game = StartMainScene({"Test97_meadow"});
        game.CurrentAdsProvider = AdsProvider::MoPub;
        H().StepSeconds(3.0f);
        H().Tap({270, 300});
        H().StepSeconds(0.5f);
        game.CurrentPlayerController->ReviveActive = c.Revive;
        game.LevelCompleted(true, false, 1);
        H().StepSeconds(2.0f);
        ASSERT_TRUE(Shown("LoseWindow"));
        EXPECT_EQ(Shown("LoseWindow/Panel/ReviveGroup"), c.Revive);
        EXPECT_EQ(Ring().ActiveInHierarchy(), c.Revive) << "the dial goes with the offer";
        if (!c.Revive)
        {
            continue;
        }
        // Beside the button, not under it: a gap of a few pixels between the two.
        const Engine::UiRect dial = ScreenRect("LoseWindow/Panel/Countdown/Ring/Track");
        const Engine::UiRect button = ScreenRect("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton");
        EXPECT_GE(dial.Min.x - button.Max.x, 8.0f) << "the dial stands right of the Revive button";
        EXPECT_LT(dial.Min.y, button.Max.y);
        EXPECT_GT(dial.Max.y, button.Min.y) << "on the button's line";

        // The offer runs five seconds from the window's appearance (0.5 s of it gone by now).
        const float start = Fill();
        EXPECT_EQ(SecondsLeft(), "5");

        const struct
        {
            float After; // seconds stepped since the last look
            const char* Left;
        } looks[] = {{1.0f, "4"}, {1.0f, "3"}, {1.0f, "2"}, {1.0f, "1"}};

        for (const auto& look : looks)
        {
            H().StepSeconds(look.After);
            EXPECT_EQ(SecondsLeft(), look.Left);
        }
        EXPECT_LT(Fill(), start) << "it empties as time runs out";
        H().StepSeconds(1.0f);
        EXPECT_FALSE(Ring().ActiveInHierarchy()) << "gone with the offer when the countdown ends";
        EXPECT_TRUE(Shown("LoseWindow/Panel/ContinueGroup"));
    }
}
