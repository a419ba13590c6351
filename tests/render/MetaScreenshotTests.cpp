// The skins window, the accumulation screen and the coins of a level end as a player sees them: the skins
// window on two of its pages, the bar towards a skin and its prize, and coin icons flying into the counter while
// it counts up. BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the pictures for a look by eye.
#include "MainSceneFixture.h"

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/interface/CoinsEffectController.h"
#include "game/interface/GuiController.h"
#include "game/meta/SkinsController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/analytics/GameAnalytics.h"
#include "support/TempDir.h"

#include <algorithm>
#include <stdexcept>

namespace
{

using Engine::Color;
using namespace ScreenshotChecks;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

class MetaScreenshot : public MainSceneFixture
{
protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        Start(DailyRewardClaimed);
    }

    Engine::Vec2 CentreOf(const std::string& path) { return Engine::LayoutOf(Ui(path)).Screen().Center(); }

    Brindlemoss::Services::AutoPlayer& PlayOneLevel()
    {
        auto* player = World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        return *player;
    }

    // The interface draws something of its own over the box.
    void ExpectDrawn(const std::string& path, double minimumShare = 0.2)
    {
        SCOPED_TRACE(path);
        EXPECT_GT(DifferingShare(_picture, _world, ScreenBox(Ui(path), _picture)), minimumShare);
    }

    // A label is on the screen in its own colour, inside its box.
    void ExpectLabel(const std::string& path, const std::string& text)
    {
        SCOPED_TRACE(path);
        const auto* label = Ui(path).GetComponent<Engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), text);
        EXPECT_GT(Share(_picture, ScreenBox(Ui(path), _picture), Near(label->GetColor(), 0.15f)), 0.02);
    }

    bool OnScreen(const std::string& path)
    {
        const Box box = ScreenBox(Ui(path), _picture);
        return box.X0 >= -0.001f && box.X1 <= 1.001f && box.Y0 >= -0.001f && box.Y1 <= 1.001f;
    }
};

const std::string SKINS = "Skins/Panel/";

TEST_F(MetaScreenshot, TheSkinsWindowShowsItsPagesOfSkinsAndEachPagesPanel)
{
    _game->CoinsCount = 400;
    _game->Gui->UpdateCoins(false);
    _harness->Tap(CentreOf("MainScreen/Panel/SkinsButton"));
    _harness->StepSeconds(0.6f);
    Shoot("customize_page0");

    // The card is white, with the common skins: the worn one on green, the others locked on grey, each with its
    // icon; below them the random purchase at its price.
    EXPECT_GT(Share(_picture, ScreenBox(Ui(SKINS + "Card"), _picture), Near(Hex("#ffffff"), 0.1f)), 0.3);
    for (int skin = 10; skin < 20; ++skin)
    {
        const std::string button = SKINS + "Pager/Content/Page0/Skin" + std::to_string(skin);
        SCOPED_TRACE(button);
        EXPECT_TRUE(OnScreen(button));
        ExpectDrawn(button, 0.5);
        const Box box = ScreenBox(Ui(button), _picture);
        if (skin == 10)
        {
            EXPECT_GT(Share(_picture, box, Near(Hex("#06d6a0"), 0.15f)), 0.1) << "worn: on green";
            EXPECT_GT(Share(_picture, box, Near(Hex("#e3f243"), 0.2f)), 0.1) << "its own icon";
        }
        else
        {
            EXPECT_GT(Share(_picture, box, Near(Hex("#ced4da"), 0.1f)), 0.1) << "locked: on grey";
        }
    }
    ExpectLabel(SKINS + "Card/ButtonsGroup/UnlockRandomButton/SkinCostText", "150");
    ExpectLabel(SKINS + "Card/ButtonsGroup/FreeCoinsButton/AdsRewardText", "+100");
    ExpectLabel(SKINS + "Card/Title", "Skins");
    EXPECT_GT(Share(_picture, ScreenBox(Ui(SKINS + "Card/ButtonsGroup/UnlockRandomButton"), _picture),
                    Near(Hex("#f77f00"), 0.15f)),
              0.4)
        << "the purchase button's orange";
    ExpectLabel("Currency/Panel/Coins/CoinsCount", "400");
    // The page's dot is dark, the others pale.
    const Box dot0 = ScreenBox(Ui(SKINS + "Card/Indicators/Dot0"), _picture);
    const Box dot1 = ScreenBox(Ui(SKINS + "Card/Indicators/Dot1"), _picture);
    EXPECT_GT(Share(_picture, dot0, Near(Hex("#073b4c"), 0.15f)), 0.3);
    EXPECT_LT(Share(_picture, dot1, Near(Hex("#073b4c"), 0.15f)), 0.1);

    // A drag to the left brings the prize machine's skins and their panel.
    const Engine::Vec2 from = CentreOf(SKINS + "Pager");
    _harness->Drag(from, from - Engine::Vec2(0.45f * static_cast<float>(Width()), 0.0f), 12);
    _harness->StepSeconds(1.0f);
    Shoot("customize_page1");
    EXPECT_EQ(Ui(SKINS + "Pager").GetComponent<Engine::PageScroller>()->CurrentPage(), 1);
    for (int skin = 20; skin < 27; ++skin)
    {
        const std::string button = SKINS + "Pager/Content/Page1/Skin" + std::to_string(skin);
        SCOPED_TRACE(button);
        EXPECT_TRUE(OnScreen(button));
        ExpectDrawn(button, 0.5);
    }
    EXPECT_FALSE(OnScreen(SKINS + "Pager/Content/Page0/Skin10")) << "the first page has gone off the screen";
    ExpectLabel(SKINS + "Card/PrizeMachineGroup/Label", "Won in the prize machine");
    EXPECT_FALSE(Ui(SKINS + "Card/ButtonsGroup").ActiveInHierarchy());
    EXPECT_GT(Share(_picture, ScreenBox(Ui(SKINS + "Card/Indicators/Dot1"), _picture), Near(Hex("#073b4c"), 0.15f)),
              0.3);
    // Below the card the ball, the live preview of the worn skin, is in sight.
    EXPECT_GT(Share(_picture, {0.35f, 0.6f, 0.65f, 0.9f}, Near(Hex("#e3f243"), 0.35f)), 0.02);
}

TEST_F(MetaScreenshot, TheSkinsWindowShowsThePreviewModelOfTheWornSkinBesideTheBallOnlyWhileItIsOpen)
{
    // Skin 14 is purple with a yellow cap, colours the world behind the spot has none of; the live ball wears it
    // too, but it lies right of the preview's spot.
    Brindlemoss::Casual::SDK::SkinsController::Instance()->ChangeSkin(14, false);
    _harness->Step();
    const std::string spot = SKINS + "PreviewModel";
    // By hue, as the sun shades the ball from its bright top to its dark underside.
    const auto purple = [](Color c) {
        return c.b > c.g + 0.15f && c.r > c.g + 0.08f;
    };
    const auto yellow = [](Color c) {
        return c.r > 0.6f && c.g > 0.4f && c.b < 0.25f;
    };
    Shoot("skin_preview_closed");
    const Box box = ScreenBox(Ui(spot), _picture);
    EXPECT_LT(Share(_picture, box, purple), 0.005) << "no preview before the window opens";

    _harness->Tap(CentreOf("MainScreen/Panel/SkinsButton"));
    _harness->StepSeconds(0.6f);
    Shoot("skin_preview_open");
    // The preview ball fills much of its spot in the skin's colours, over the window: the world alone has none.
    EXPECT_GT(Share(_picture, box, purple), 0.08) << "the ball's purple";
    EXPECT_GT(Share(_picture, box, yellow), 0.08) << "its cap";
    EXPECT_LT(Share(_world, box, purple), 0.005) << "the main view leaves the preview model out";
    // The spot is free: no other element of the window draws into it.
    EXPECT_TRUE(OnScreen(spot));
    EXPECT_GT(Share(_picture, ScreenBox(Ui(SKINS + "Card"), _picture), Near(Hex("#ffffff"), 0.1f)), 0.3);

    // It turns slowly about its upright axis.
    Engine::GameObject& root = *World().Find("Garage/PreviewRoot");
    ASSERT_EQ(root.ChildCount(), 1u);
    const Engine::Quat before = root.Child(0).GetTransform().LocalRotation();
    _harness->StepSeconds(1.0f);
    const float turned = glm::degrees(glm::angle(glm::inverse(before) * root.Child(0).GetTransform().LocalRotation()));
    EXPECT_GT(turned, 10.0f);
    EXPECT_LT(turned, 90.0f);

    // Closed, the preview goes with the window. (The close button's own handler: the banner covers most of the
    // button in this layout.)
    _game->Gui->ShowHideSkins(false);
    _harness->StepSeconds(0.6f);
    Shoot("skin_preview_closed_again");
    EXPECT_LT(Share(_picture, box, purple), 0.005);
    EXPECT_EQ(root.ChildCount(), 0u);
}

TEST_F(MetaScreenshot, TheAccumulationScreenFillsTheBarAndThenOffersTheSkin)
{
    _game->WinAdsMechanic = Brindlemoss::Casual::SDK::WinAdsMechanicType::Accumulation;
    _game->CurrentAccumulationProgress = 88;
    // The gain is drawn at random; from 12 up it fills the bar whatever else the level drew before it.
    _game->MinPercentForAccumulation = std::max(_game->MinPercentForAccumulation, 12);
    _game->MaxPercentForAccumulation = std::max(_game->MaxPercentForAccumulation, 12);
    const std::string bar = "WinWindow/Panel/AccumulationGroup/Panel/Progress/PrizeProgress/Bar";
    auto& player = PlayOneLevel();
    ASSERT_TRUE(_harness->StepUntil([&] { return player.LevelsPlayed() == 1; }, 40.0f));
    ASSERT_FALSE(_game->LastCompletionFailed) << "the first level is won";
    player.SetEnabled(false);
    ASSERT_TRUE(_harness->StepUntil([&] { return Ui(bar + "/Fill").ActiveInHierarchy(); }, 8.0f));
    _harness->StepSeconds(1.0f); // the bar is part way
    Shoot("accumulation_bar");
    const int progress = _game->CurrentAccumulationProgress;
    ASSERT_GE(progress, 95);
    const Box barBox = ScreenBox(Ui(bar), _picture);
    const double orange = Share(_picture, barBox, Near(Hex("#f77f00"), 0.15f));
    EXPECT_GT(orange, 0.6) << "filled most of the way";
    EXPECT_LT(orange, 0.99) << "but not yet to the end";
    ExpectDrawn("WinWindow/Panel/AccumulationGroup/Panel/SkinIcon", 0.4);
    const std::string shown = Ui(bar + "/Percents").GetComponent<Engine::Text>()->GetText();
    EXPECT_EQ(shown.back(), '%');
    ExpectLabel(bar + "/Percents", shown);

    // Full: the bar's button gives way to continue, which opens the prize.
    const std::string continueButton = "WinWindow/Panel/ContinueGroup/Panel/ContinueButton";
    ASSERT_TRUE(_harness->StepUntil([&] { return Pressable(continueButton); }, 6.0f));
    _harness->Tap(CentreOf(continueButton));
    _harness->StepSeconds(0.6f);
    Shoot("accumulation_prize");
    const std::string card = "WinWindow/Panel/AccumulationGroup/Panel/Prize/Card";
    EXPECT_GT(Share(_picture, ScreenBox(Ui(card), _picture), Near(Hex("#ffffff"), 0.1f)), 0.4);
    ExpectLabel(card + "/Title", "New skin!");
    ExpectLabel(card + "/ClaimButton/Label", "Claim");
    ExpectLabel(card + "/RefuseButton/Label", "No, thanks");
    // The skin's icon, large, on the card.
    const Box icon = ScreenBox(Ui("WinWindow/Panel/AccumulationGroup/Panel/SkinIcon"), _picture);
    EXPECT_GT(icon.X1 - icon.X0, 0.3f);
    EXPECT_GT(DifferingShare(_picture, _world, icon), 0.5);
    EXPECT_LT(Share(_picture, icon, Near(Hex("#ffffff"), 0.05f)), 0.6) << "the icon, not the card behind it";
}

TEST_F(MetaScreenshot, ALevelEndSendsCoinsFlyingIntoTheCounterWhichCountsUpAsTheyLand)
{
    auto* effect = Ui("CoinsEffect").GetComponent<Brindlemoss::Casual::SDK::CoinsEffectController>();
    ASSERT_NE(effect, nullptr);
    auto& player = PlayOneLevel();
    ASSERT_TRUE(_harness->StepUntil([&] { return effect->CoinsInFlight() > 0; }, 40.0f));
    const std::string counter = "Currency/Panel/Coins/CoinsCount";
    const auto shown = [&] {
        return std::stoi(Ui(counter).GetComponent<Engine::Text>()->GetText());
    };
    const int before = shown();
    player.SetEnabled(false);
    _harness->StepSeconds(0.6f);
    ASSERT_GT(effect->CoinsInFlight(), 0);
    EXPECT_EQ(effect->CoinsLanded(), 0);
    EXPECT_EQ(shown(), before) << "nothing counted before the first coin lands";
    Shoot("coins_flying");

    // Gold coins over the middle of the screen, on their way from the gambling run up to the counter.
    const auto gold = Near(Hex("#ffc300"), 0.25f);
    int coinsSeen = 0;
    Engine::GameObject& coins = Ui("CoinsEffect");
    for (size_t i = 0; i < coins.ChildCount(); ++i)
    {
        const Box box = ScreenBox(coins.Child(i), _picture);
        if (box.Y0 > 0.12f && Share(_picture, box, gold) > 0.2)
        {
            ++coinsSeen;
        }
    }
    EXPECT_GE(coinsSeen, 5) << "most of the coins are in sight, in their gold";

    // The counter counts up while the coins land.
    ASSERT_TRUE(_harness->StepUntil([&] { return effect->CoinsLanded() > 0; }, 2.0f));
    _harness->StepSeconds(0.1f);
    const int meanwhile = shown();
    EXPECT_GT(meanwhile, before);
    ASSERT_TRUE(_harness->StepUntil([&] { return effect->CoinsInFlight() == 0; }, 3.0f));
    _harness->StepSeconds(4.0f);
    EXPECT_GE(shown(), meanwhile);
    EXPECT_EQ(shown(), _game->CoinsCount + _game->CurrentCoinsCollected);
}

} // namespace
