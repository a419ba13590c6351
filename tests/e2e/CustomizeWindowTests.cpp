// The skins window as a player uses it: paging through the skins by dragging, wearing an owned skin, and buying a
// random locked one with coins through the selector.
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrationController.h"
#include "game/interface/CoinsEffectController.h"
#include "game/meta/CustomizeWindowController.h"
#include "game/meta/SkinButton.h"
#include "game/meta/SkinsController.h"
#include "game/services/ads/MopubAdsManager.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// Drives the skins window with simulated taps, drags and clock steps, then compares what the
// player would see with the game's own state and with the stored keys. The main scene is started
// first; opening the window goes through the main screen's button, and closing it leads back
// there. A purchase takes the coins and records the skin at the tap, while the selector's light
// only plays out the reveal, so checks made right after the tap and checks made after the run look
// at different things. The prices expected here rise with the number of skins owned.
const std::string WINDOW = "Skins/Panel/";

// The helpers look their objects up by path on each call and keep nothing between calls, so they
// still answer correctly after a test has started the main scene a second time.
class CustomizeWindow : public GameFixture
{
protected:
    // The coins are set on the running game and not in the store, so the "coins" key stays missing
    // until the game itself writes it. A test that restarts the scene must put its coins in the
    // store instead.
    GameManager& Start(int coins)
    {
        GameManager& game = StartMainScene();
        game.CoinsCount = coins;
        H().Step(2);
        return game;
    }

    // Paths are relative to the canvas. Inactive objects are found as well, which lets a test ask
    // a hidden panel whether it is active.
    Engine::GameObject& Ui(const std::string& path)
    {
        Engine::GameObject* object = H().World().Find("Canvas/" + path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }

    CustomizeWindowController& Window() { return *Ui(WINDOW + "Card").GetComponent<CustomizeWindowController>(); }

    Engine::PageScroller& Pages() { return *Ui(WINDOW + "Pager").GetComponent<Engine::PageScroller>(); }

    // The centre is in screen pixels at the moment of the call. Paging moves the skin buttons, so
    // a button on a page that is not shown has its centre off the screen; turn to its page before
    // tapping it.
    Engine::Vec2 CentreOf(const std::string& path) { return Engine::LayoutOf(Ui(path)).Screen().Center(); }

    void TapOn(const std::string& path)
    {
        H().Tap(CentreOf(path));
        H().Step(2);
    }

    // The main screen must be up, since its button is what opens the window. After a close, step
    // about half a second before calling this again. The assertion at the end leaves only this
    // helper when it fails, and the calling test goes on.
    void OpenWindow()
    {
        TapOn("MainScreen/Panel/SkinsButton");
        H().StepSeconds(0.5f);
        ASSERT_TRUE(Ui(WINDOW + "Card").ActiveInHierarchy());
    }

    // A finger drag across the pager, dx pixels to the right (negative: to the left), then the snap settles.
    void DragPages(Engine::Vec2 from, float dx)
    {
        H().Drag(from, from + Engine::Vec2(dx, 0.0f), 12);
        H().StepSeconds(1.0f);
    }

    // Some handles in the list may be empty and are skipped. A missing skin throws, because a
    // reference has to be returned and there is no button to refer to.
    SkinButton& ButtonOf(int skin)
    {
        for (const auto& handle : Window().SkinButtons)
        {
            if (handle && handle->SkinIndex == skin)
            {
                return *handle.Get();
            }
        }
        throw std::runtime_error("no button for skin " + std::to_string(skin));
    }

    // The notice is played by an animator, so the state on layer 0 tells whether it is showing.
    // Read it soon after the tap that should bring it up.
    std::string_view NoticeState()
    {
        return Ui(WINDOW + "NotEnoughCoins").GetComponent<Engine::Animator>()->CurrentStateName(0);
    }
};

} // namespace

TEST_F(CustomizeWindow, EverySkinOfTheCatalogueHasOneButtonOnItsOwnPage)
{
    Start(0);
    const auto& catalogue = *SkinsController::Instance()->SkinsPreset.Get();
    ASSERT_EQ(catalogue.Skins.size(), 30u);
    for (const Skin& skin : catalogue.Skins)
    {
        SCOPED_TRACE(skin.Index);
        // Counting instead of stopping at the first match catches both a skin without a button and
        // a skin with two.
        int buttons = 0;
        for (const auto& handle : Window().SkinButtons)
        {
            if (!handle || handle->SkinIndex != skin.Index)
            {
                continue;
            }
            ++buttons;
            const int page = handle->GetPageNumber();
            // The page's object name is built from this number below, so the button has to report
            // a real page and not the constant that stands for the page on display.
            EXPECT_NE(page, CustomizeWindowController::PAGE_ON_DISPLAY);
            // The button lies under the pager's page of that number, and shows the catalogue's class and icons.
            const Engine::GameObject* holder = handle->GetGameObject().Parent();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->Name(), "Page" + std::to_string(page));
            EXPECT_EQ(handle->Uniqueness, skin.Uniqueness);
            EXPECT_EQ(handle->UnlockedIcon->GetComponent<Engine::Image>()->Sprite, skin.IconUnlocked);
            EXPECT_EQ(handle->LockedIcon->GetComponent<Engine::Image>()->Sprite, skin.IconLocked);
        }
        EXPECT_EQ(buttons, 1);
    }
    // One class to a page, so each page brings its own panel.
    const SkinUniqueness expected[] = {SkinUniqueness::Common, SkinUniqueness::PrizeMachine,
                                       SkinUniqueness::SurpriseChest, SkinUniqueness::Accumulation};
    for (int page = 0; page < 4; ++page)
    {
        EXPECT_EQ(Window().GetPageUniqueness(page), expected[page]) << "page " << page;
    }
    EXPECT_EQ(Pages().PageCount(), 4);
}

TEST_F(CustomizeWindow, DraggingTurnsOnePageAndSnapsWhileShortDragsSnapBack)
{
    GameManager& game = Start(0);
    OpenWindow();
    const float width = static_cast<float>(H().World().ScreenWidth());
    // The finger goes down on a skin button: the drag still turns the page, and the button is not pressed.
    const Engine::Vec2 onAButton = CentreOf(WINDOW + "Pager/Content/Page0/Skin12");

    struct Case
    {
        const char* Name;
        float Dx;
        int ExpectedPage;
    };

    // The cases form one sequence, each starting from the page the last one left: 0 to 1, stays at
    // 1, then 2, back to 1, 2, 3, and stays at 3. Changing their order changes the expected pages.
    // The distances are fractions of the screen's width, so they hold at another resolution.
    const Case cases[] = {
        {"a long drag to the left turns to the next page", -0.4f * width, 1},
        {"a short drag snaps back", -0.08f * width, 1},
        {"another long drag goes on to the third page", -0.5f * width, 2},
        {"a long drag to the right comes back one", 0.45f * width, 1},
        {"dragging far left twice reaches the last page", -0.45f * width, 2},
        {"", -0.45f * width, 3},
        {"nothing lies beyond the last page", -0.6f * width, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The drag begins at the same screen point each time, although after the first turn a
        // different page lies under it.
        DragPages(onAButton, c.Dx);
        EXPECT_EQ(Pages().CurrentPage(), c.ExpectedPage);
        EXPECT_FALSE(Pages().IsMoving()) << "the snap has settled";
        // The scroll position is measured in the layout's own units, hence the pager's local
        // width: page 2 should rest at twice that width. The page's rectangle below is in screen
        // pixels and is compared with the screen's width.
        EXPECT_NEAR(Pages().ScrollPosition(), c.ExpectedPage * Engine::LayoutOf(Ui(WINDOW + "Pager")).Local.Size().x,
                    0.5f);
        // The page shown is on the screen, its neighbours are not.
        const Engine::UiRect shown =
            Engine::LayoutOf(Ui(WINDOW + "Pager/Content/Page" + std::to_string(c.ExpectedPage))).Screen();
        EXPECT_NEAR(shown.Min.x, 0.0f, 1.0f);
        EXPECT_NEAR(shown.Max.x, width, 1.0f);
    }
    EXPECT_EQ(game.CurrentSkin, 10) << "no drag was a tap on a skin";
    // Each page brings its class's panel.
    EXPECT_TRUE(Ui(WINDOW + "Card/AccumulationGroup").ActiveSelf());
    EXPECT_FALSE(Ui(WINDOW + "Card/ButtonsGroup").ActiveSelf());
    // The sequence ended on page 3, so one drag to the right shows page 2 with the surprise
    // chest's panel, and the next shows page 1 with the prize machine's. That is why dot 1 is the
    // one expected to be lit.
    DragPages(CentreOf(WINDOW + "Pager"), 0.45f * width);
    EXPECT_TRUE(Ui(WINDOW + "Card/SurpriseChestGroup").ActiveSelf());
    DragPages(CentreOf(WINDOW + "Pager"), 0.45f * width);
    EXPECT_TRUE(Ui(WINDOW + "Card/PrizeMachineGroup").ActiveSelf());
    // The page indicators follow.
    const auto dot = [&](int n) {
        return Ui(WINDOW + "Card/Indicators/Dot" + std::to_string(n)).GetComponent<Engine::Image>()->GetColor();
    };
    EXPECT_EQ(dot(1), Pages().OnColor);
    EXPECT_EQ(dot(0), Pages().OffColor);
}

TEST_F(CustomizeWindow, BuyingWithTooFewCoinsChangesNothing)
{
    // One coin short of the first price of 150, the closest case that must still be refused.
    GameManager& game = Start(149);
    OpenWindow();
    EXPECT_EQ(Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton/SkinCostText").GetComponent<Engine::Text>()->GetText(),
              "150");
    const auto& unlock = *Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton").GetComponent<Engine::Button>();
    // An affordable button has the full white tint, 1.0 in each channel, so a red channel below
    // 0.9 is enough to tell the grey one.
    EXPECT_LT(unlock.NormalColor.r, 0.9f) << "greyed without the coins for it";
    EXPECT_TRUE(unlock.Interactable) << "but it still answers";
    TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
    EXPECT_EQ(NoticeState(), "NotEnoughShow");
    H().StepSeconds(3.0f);
    EXPECT_EQ(game.CoinsCount, 149);
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10});
    EXPECT_EQ(game.CurrentSkin, 10);
    EXPECT_FALSE(Window().RandomSelectorRunning());
    // The 149 coins were set only in memory, so a missing key shows that the refused purchase
    // wrote nothing, not even an unchanged balance.
    EXPECT_FALSE(H().Prefs().HasKey("coins"));
    EXPECT_FALSE(H().Prefs().HasKey("skins"));
    EXPECT_FALSE(H().Prefs().HasKey("cskin"));
}

TEST_F(CustomizeWindow, ABoughtSkinIsOwnedWornAndStoredHoweverTheSelectorEnds)
{
    enum class Ending
    {
        RunsToTheEnd,
        WindowClosedMidRun,
        SceneLeftMidRun,
    };

    struct Case
    {
        const char* Name;
        Ending How;
    };

    const Case cases[] = {
        {"the selector runs to its end", Ending::RunsToTheEnd},
        {"the window is closed during the selector", Ending::WindowClosedMidRun},
        {"the scene goes during the selector", Ending::SceneLeftMidRun},
    };
    // The store is edited here before any scene has started, so the game is opened ahead of the
    // loop.
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        H().Prefs().DeleteAll();
        H().Prefs().SetInt("coins", 400);
        // Clearing the store also removes the date of the last daily reward. Writing the current
        // time keeps a reward from being due, which could otherwise disturb the coin counts
        // checked below.
        H().Prefs().SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
        GameManager* game = &StartMainScene();
        OpenWindow();
        TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
        ASSERT_TRUE(Window().RandomSelectorRunning());
        EXPECT_FALSE(Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton").GetComponent<Engine::Button>()->Interactable);
        // The coins and the skin are the player's from the tap on.
        EXPECT_EQ(H().Prefs().GetInt("coins"), 250);
        // A fresh player owns skin 10 alone, and a new skin is added at the back of the list. With
        // two entries the last one is therefore the skin just drawn, and it must be another common
        // one, 11 to 19.
        ASSERT_EQ(game->UnlockedSkins.size(), 2u);
        const int bought = game->UnlockedSkins.back();
        EXPECT_GE(bought, 11);
        EXPECT_LE(bought, 19);
        EXPECT_EQ(H().Prefs().GetString("skins"), "10," + std::to_string(bought));
        // This stops well inside the run. With nine locked skins there are 18 single blinks and
        // the triple one, 19 steps of 0.1 s, and then 0.9 s of animation: about 2.8 s in all. The
        // 3 s added for the full run get past that.
        H().StepSeconds(0.4f);
        switch (c.How)
        {
            case Ending::RunsToTheEnd:
                H().StepSeconds(3.0f);
                break;
            case Ending::WindowClosedMidRun:
                TapOn(WINDOW + "CloseButton");
                H().StepSeconds(0.5f);
                break;
            case Ending::SceneLeftMidRun:
                // The new scene has its own game manager, so the pointer must be replaced. The
                // coins and the worn skin checked below then come from the store, which shows that
                // the purchase did not depend on the selector finishing.
                game = &StartMainScene();
                break;
        }
        EXPECT_FALSE(Window().RandomSelectorRunning());
        EXPECT_EQ(game->CoinsCount, 250);
        EXPECT_EQ(game->CurrentSkin, bought) << "worn";
        EXPECT_EQ(H().Prefs().GetInt("cskin"), bought) << "stored";
        EXPECT_TRUE(game->IsSkinUnlocked(bought));
        // The ball is the bought skin's, and its button shows it worn once the window is up.
        const Skin* record = SkinsController::Instance()->GetSkinById(bought);
        ASSERT_NE(record, nullptr);
        // Two of the three endings leave the window closed, so the buttons are refreshed by hand
        // before their state is read.
        Window().UpdateAllButtons();
        EXPECT_TRUE(ButtonOf(bought).IsSelected());
        EXPECT_FALSE(ButtonOf(10).IsSelected());
        EXPECT_TRUE(ButtonOf(10).NotSelectedBG->ActiveSelf());
    }
}

TEST_F(CustomizeWindow, TheNextPurchaseCostsMoreAndTappingAnOwnedSkinWearsIt)
{
    GameManager& game = Start(1000);
    OpenWindow();
    TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
    H().StepSeconds(3.5f);
    const int bought = game.CurrentSkin;
    ASSERT_NE(bought, 10);
    EXPECT_EQ(Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton/SkinCostText").GetComponent<Engine::Text>()->GetText(),
              "250");
    EXPECT_TRUE(Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton").GetComponent<Engine::Button>()->Interactable);
    EXPECT_EQ(Ui(WINDOW + "Card/ButtonsGroup/UnlockRandomButton").GetComponent<Engine::Button>()->NormalColor,
              Engine::Color(1.0f))
        << "850 coins left: the next one is affordable";

    // A locked skin does nothing; the first skin is worn again with a tap.
    const int locked = bought == 19 ? 18 : 19;
    TapOn(WINDOW + "Pager/Content/Page0/Skin" + std::to_string(locked));
    EXPECT_EQ(game.CurrentSkin, bought);
    TapOn(WINDOW + "Pager/Content/Page0/Skin10");
    EXPECT_EQ(game.CurrentSkin, 10);
    EXPECT_EQ(H().Prefs().GetInt("cskin"), 10);
    EXPECT_TRUE(ButtonOf(10).IsSelected());
    EXPECT_FALSE(ButtonOf(bought).IsSelected());
    EXPECT_EQ(Window().CurrentSelectedSkin, 10) << "the preview follows";
}

TEST_F(CustomizeWindow, OpeningShowsThePageOfTheFirstLockedCommonSkinOrElseOfTheWornSkin)
{
    GameManager& game = Start(0);
    OpenWindow();
    EXPECT_EQ(Pages().CurrentPage(), 0);
    EXPECT_TRUE(Ui(WINDOW + "Card/ButtonsGroup").ActiveSelf());
    EXPECT_EQ(Ui(WINDOW + "Card/ButtonsGroup/FreeCoinsButton/AdsRewardText").GetComponent<Engine::Text>()->GetText(),
              "+100");
    TapOn(WINDOW + "CloseButton");
    H().StepSeconds(0.5f);
    // Every common skin owned, and a prize-machine skin worn: the window opens on that skin's page.
    for (int skin = 11; skin < 20; ++skin)
    {
        // False adds the skin without putting it on; the call with true below also wears it. Once
        // 11 to 19 are owned no common skin is locked, and the worn skin decides the page.
        game.UnlockSkin(skin, false);
    }
    game.UnlockSkin(22, true);
    OpenWindow();
    EXPECT_EQ(Pages().CurrentPage(), 1);
    EXPECT_TRUE(Ui(WINDOW + "Card/PrizeMachineGroup").ActiveSelf());
    EXPECT_TRUE(ButtonOf(22).IsSelected());
}

TEST_F(CustomizeWindow, TheWindowSwitchesThePreviewCameraOnAndBuildsThePreviewOfTheWornSkin)
{
    GameManager& game = Start(0);
    // The camera and the preview's root stand outside the canvas, so they are looked up in the
    // world directly.
    Engine::GameObject& camera = *H().World().Find("Garage/PreviewCamera");
    Engine::GameObject& root = *H().World().Find("Garage/PreviewRoot");
    EXPECT_FALSE(camera.ActiveSelf());
    OpenWindow();
    EXPECT_TRUE(camera.ActiveSelf());
    ASSERT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(root.Child(0).Name(), "Preview_10");
    EXPECT_EQ(Ui(WINDOW + "Card/PreviewIcon").GetComponent<Engine::Image>()->Sprite, "icons/skin_10");
    TapOn(WINDOW + "CloseButton");
    H().StepSeconds(0.5f);
    EXPECT_FALSE(camera.ActiveSelf());
    EXPECT_EQ(root.ChildCount(), 0u) << "the preview goes with the window";
    EXPECT_TRUE(game.Gui->ReadyToStart) << "back on the main screen";
}

TEST_F(CustomizeWindow, TheFreeCoinsOfferPaysAfterItsVideoAndItsCoinsFlyToTheCounter)
{
    GameManager& game = Start(100);
    // The provider is chosen before the clock runs on, so that the following seconds give its
    // rewarded video time to load.
    game.CurrentAdsProvider = AdsProvider::MoPub;
    auto& ads = *Brindlemoss::Services::MopubAdsManager::Instance();
    H().StepSeconds(3.0f);
    ASSERT_TRUE(ads.RewardedReady);
    OpenWindow();
    TapOn(WINDOW + "Card/ButtonsGroup/FreeCoinsButton");
    EXPECT_EQ(game.CoinsCount, 100) << "nothing before the video has been watched";
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H())) << "the video plays to its end and is closed";
    H().StepSeconds(0.3f);
    EXPECT_EQ(game.CoinsCount, 200);
    EXPECT_EQ(H().Prefs().GetInt("coins"), 200);
    auto* effect = Ui("CoinsEffect").GetComponent<CoinsEffectController>();
    // At this moment some coins may have landed and others may still be flying, so the two counts
    // are added to keep the check independent of the exact frame.
    EXPECT_GT(effect->CoinsInFlight() + effect->CoinsLanded(), 0) << "coins fly from the offer to the counter";
    // The price still reads for the page, and now the purchase goes through.
    TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
    EXPECT_TRUE(Window().RandomSelectorRunning());
    // The reward is what makes this purchase possible: 100 coins are less than the price of 150,
    // while 100 + 100 - 150 leaves 50.
    EXPECT_EQ(game.CoinsCount, 50);
}

TEST_F(CustomizeWindow, TheSelectorBlinksTwicePerLockedSkinThenThriceOnTheOneItDrew)
{
    GameManager& game = Start(1000);
    // Four common skins left to buy on the first page.
    for (int skin = 11; skin < 16; ++skin)
    {
        game.UnlockSkin(skin, false);
    }
    OpenWindow();
    auto& vibration = *VibrationController::Instance();
    // Both counters are read after the window has opened, so the tap that opened it is not counted
    // among the selector's pulses and sounds.
    const size_t pulsesBefore = vibration.Pulses().size();
    const int soundsBefore = AudioManager::Instance()->SoundsPlayed();
    TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
    const int drawn = game.UnlockedSkins.back();
    EXPECT_GE(drawn, 16);
    // The light runs one blink every tenth of a second; a second tap meanwhile starts nothing.
    H().StepSeconds(0.45f);
    TapOn(WINDOW + "Card/ButtonsGroup/UnlockRandomButton");
    // Skin 10, the five unlocked above and the one drawn make seven. An eighth would mean that the
    // second tap had bought another.
    EXPECT_EQ(game.UnlockedSkins.size(), 7u);
    EXPECT_EQ(ButtonOf(drawn).LockedBG->ActiveSelf(), true) << "the skin drawn is revealed only at the end";
    // The end of the triple blink's animation reveals it: nine steps of 0.1 s and the blink's 0.9 s.
    EXPECT_TRUE(H().StepUntil([&] { return ButtonOf(drawn).IsSelected(); }, 1.6f));
    // The extra second gives any surplus blink time to show up in the counts before they are
    // compared.
    H().StepSeconds(1.0f);
    std::vector<Engine::HapticKind> haptics;
    for (size_t i = pulsesBefore; i < vibration.Pulses().size(); ++i)
    {
        haptics.push_back(vibration.Pulses()[i].Haptic);
    }
    // Four locked skins give eight single pulses. The triple blink adds one pulse of a different
    // kind, not three, so nine entries are expected, in that order.
    std::vector<Engine::HapticKind> expected(8, vibration.SkinSelectorVibration);
    expected.push_back(vibration.ItemCollectVibration);
    EXPECT_EQ(haptics, expected) << "2 x 4 blinks, then the triple blink";
    // The first tap's sound and nine blink sounds (the disabled button did not hear the second tap).
    EXPECT_EQ(AudioManager::Instance()->SoundsPlayed() - soundsBefore, 1 + 9);
    EXPECT_EQ(game.CurrentSkin, drawn);
    EXPECT_TRUE(ButtonOf(drawn).IsSelected());
    EXPECT_EQ(game.CoinsCount, 1000 - 450) << "one purchase at the price for six owned";
}

TEST_F(CustomizeWindow, EveryOpeningFromTheFirstAfterALaunchShowsTheStartPage)
{
    struct Case
    {
        const char* Name;
        std::string Skins; // the stored "skins"
        int Worn;
        int StartPage;
    };

    const Case cases[] = {
        {"a fresh player: the page of the first locked common skin", "10", 10, 0},
        {"every common skin owned, a prize-machine skin worn: its page", "10,11,12,13,14,15,16,17,18,19,22", 22, 1},
        {"every common skin owned, an ads-chest skin worn: its page", "10,11,12,13,14,15,16,17,18,19,31", 31, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case gets a new fixture, and its store is written before the scene starts, so the
        // skins are loaded as they would be at a launch. Unlocking them in a running game would
        // not cover the first opening.
        TearDown();
        SetUp();
        WriteStore([&](Engine::PreferencesStore& p) {
            p.DeleteAll();
            p.SetString("skins", c.Skins);
            p.SetInt("cskin", c.Worn);
        });
        Start(0);
        // The three openings share one launch. The second and third follow a close on the last
        // page, so a window that merely kept its page would show 3 instead of the start page.
        for (const char* opening : {"the first opening", "after a turn to another page", "once more"})
        {
            SCOPED_TRACE(opening);
            OpenWindow();
            EXPECT_EQ(Pages().CurrentPage(), c.StartPage);
            // The player turns to the last page before closing: the next opening starts over.
            Pages().SetPageImmediately(Pages().PageCount() - 1);
            H().Step(2);
            TapOn(WINDOW + "CloseButton");
            H().StepSeconds(0.5f);
        }
    }
}
