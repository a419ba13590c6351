// The lose window's countdown dial shows only while a revive is on offer, and empties as the offer runs out.
#include "GameFixture.h"

#include "engine/ui/Image.h"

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
    const Engine::GameObject& Ring() { return *H().World().Find("Canvas/LoseWindow/Panel/Countdown/Ring"); }

    // Appends "/Panel" to the path, so "LoseWindow/Panel/ReviveGroup" reads
    // Canvas/LoseWindow/Panel/ReviveGroup/Panel. The object has to exist, since the result of Find
    // is used unchecked.
    bool Shown(const std::string& path) { return H().World().Find("Canvas/" + path + "/Panel")->ActiveInHierarchy(); }
};

} // namespace

TEST_F(ReviveCountdown, TheDialShowsOnlyWhileAReviveIsOnOffer)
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
        // Three seconds of play give the first video time to load; a revive is offered only with
        // one ready.
        H().StepSeconds(3.0f);
        H().Tap({270, 300});
        H().StepSeconds(0.5f);
        // Set by hand in place of passing a checkpoint, and before LevelCompleted, so the flag is
        // already there when the loss is handled.
        game.CurrentPlayerController->ReviveActive = c.Revive;
        game.LevelCompleted(true, false, 1);
        H().StepSeconds(2.0f);
        ASSERT_TRUE(Shown("LoseWindow"));
        EXPECT_EQ(Shown("LoseWindow/Panel/ReviveGroup"), c.Revive);
        EXPECT_EQ(Ring().ActiveInHierarchy(), c.Revive) << "the dial goes with the offer";
        if (c.Revive)
        {
            const float start = Ring().GetComponent<Engine::Image>()->FillAmount();
            H().StepSeconds(2.0f);
            EXPECT_LT(Ring().GetComponent<Engine::Image>()->FillAmount(), start) << "it empties as time runs out";
            // By now 2 + 2 + 4 = 8 seconds have passed since the loss, beyond the five-second
            // countdown.
            H().StepSeconds(4.0f);
            EXPECT_FALSE(Ring().ActiveInHierarchy()) << "gone with the offer when the countdown ends";
            EXPECT_TRUE(Shown("LoseWindow/Panel/ContinueGroup"));
        }
    }
}
