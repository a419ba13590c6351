/*
 * Plays the prize machine through its controller, its window and its boxes, with the game state
 * holding the keys and coins. Build wires the whole scene, Open gives keys and shows the machine,
 * and TapBox opens boxes one by one; Build has to come first, since it makes the objects the
 * others use. A tap spends a key, draws a prize by weight and stores the result, and the tests
 * read that from the game state, the stored preferences, the window's animators and the rewards'
 * used marks. Random draws are seeded where a test depends on their spread.
 */
#include "engine/animation/Animator.h"
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/meta/PrizeComponent.h"
#include "game/meta/PrizeMachineController.h"
#include "game/meta/PrizeMachineWindowController.h"
#include "game/meta/SkinsController.h"

#include <gtest/gtest.h>

#include <map>

using namespace Brindlemoss::Casual::SDK;

namespace
{

ChestReward Gold(int coins, int weight)
{
    ChestReward reward;
    reward.RewardType = RewardType::Gold;
    reward.Value = coins;
    reward.Weight = weight;
    return reward;
}

// The machine with a window of `boxes` boxes and three key marks, the central game state with keys, and a skin
// catalogue of one prize-machine skin (index 25).
class PrizeMachine : public ::testing::Test
{
protected:
    // With weightForSkin left at 0 the skin is never on offer, so a test that does not pass a
    // weight deals in coins alone. There must be at least as many rewards as boxes, or the machine
    // refuses to open.
    void Build(std::vector<ChestReward> rewards, int boxes = 9, int weightForSkin = 0)
    {
        Brindlemoss::RegisterGameComponents();
        Engine::Runtime& world = _harness.World();
        Engine::GameObject* managers = world.CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _game->GameCurrency = CurrencyTypeEnum::CoinsAndKeys;
        _game->WeightForSkin = weightForSkin;
        auto* skins = managers->AddComponent<SkinsController>();
        auto preset = std::make_shared<SkinsConfigurationPreset>();
        Skin prize;
        prize.Index = 25;
        prize.Uniqueness = SkinUniqueness::PrizeMachine;
        preset->Skins = {Skin{}, prize};
        skins->SkinsPreset.Set(preset);
        _machine = managers->AddComponent<PrizeMachineController>();
        _machine->Rewards = std::move(rewards);
        Engine::GameObject* windowObject = world.CreateObject("PrizeMachine");
        _window = windowObject->AddComponent<PrizeMachineWindowController>();
        _window->_lockUiObject = world.CreateObject("Lock", windowObject);
        _window->_animator = windowObject->AddComponent<Engine::Animator>();
        _window->_animator->SetController("prize_machine");
        Engine::GameObject* hint = world.CreateObject("Hint", windowObject);
        _window->_selectBoxTextAnimator = hint->AddComponent<Engine::Animator>();
        _window->_selectBoxTextAnimator->SetController("prize_hint");
        for (int i = 0; i < 3; ++i)
        {
            _window->_progressBarElements.push_back(world.CreateObject("Mark" + std::to_string(i), windowObject));
        }
        for (int i = 0; i < boxes; ++i)
        {
            Engine::GameObject* boxObject = world.CreateObject("Box" + std::to_string(i), windowObject);
            auto* box = boxObject->AddComponent<PrizeComponent>();
            box->Button = boxObject->AddComponent<Engine::Button>();
            box->Coins = world.CreateObject("Coins", boxObject);
            box->SkinIconObject = world.CreateObject("Skin", boxObject);
            // The window and the fixture keep the boxes in the same order, so _boxes[0] is the
            // window's first box.
            _window->_prizeComponents.push_back(box);
            _boxes.push_back(box);
        }
        // The machine checks its content by the end of this step, which is why a test that expects
        // the content error starts its log capture before calling Build.
        _harness.Step();
    }

    // A failed ASSERT leaves only this helper, not the test that called it. CanShowPrizeMachine is
    // more than a question: it also moves the keys collected in the run into the saved ones.
    void Open(int keys)
    {
        _game->KeysCount = keys;
        ASSERT_TRUE(_game->CanShowPrizeMachine());
        _machine->ShowPrizeMachine();
    }

    // Taps the first closed box; false when none is left.
    bool TapBox()
    {
        for (PrizeComponent* box : _boxes)
        {
            if (!box->IsOpened())
            {
                // Calls the box's action directly, past the window's lock, so a tap can be tried
                // while the lock is up. The result says that a closed box was tapped, not that it
                // opened: without a key it stays closed and the answer is still true.
                box->ClickToPrize_GUIAction();
                return true;
            }
        }
        return false;
    }

    int OpenedBoxes() const
    {
        int opened = 0;
        for (const PrizeComponent* box : _boxes)
        {
            opened += box->IsOpened() ? 1 : 0;
        }
        return opened;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    PrizeMachineController* _machine = nullptr;
    PrizeMachineWindowController* _window = nullptr;
    std::vector<PrizeComponent*> _boxes;
};

} // namespace

// Each prize still in play gets a run of whole numbers as long as its weight, laid end to end from
// 0, with the skin last. Weights 50, 30 and 20 give 0-49, 50-79 and 80-99, and the skin's weight
// of 10 gives 100-109.
TEST_F(PrizeMachine, RangesFollowTheWeightsOfThePrizesStillInPlay)
{
    Build({Gold(10, 50), Gold(20, 30), Gold(30, 20)}, 3, 10);
    _machine->InitializeChances();
    const std::pair<int, int> expected[] = {{0, 49}, {50, 79}, {80, 99}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(_machine->Rewards[i].MinimalChance, expected[i].first);
        EXPECT_EQ(_machine->Rewards[i].MaximalChance, expected[i].second);
    }
    EXPECT_EQ(_machine->MinimalChanceForSkin(), 100);
    EXPECT_EQ(_machine->MaximalChanceForSkin(), 109);

    Engine::LogCapture log;
    // With the first prize out, the others close up: 30 becomes 0-29, 20 becomes 30-49 and the
    // skin 50-59. Without the shift, numbers 0-49 would belong to no prize.
    _machine->Rewards[0].MarkAsUsed();
    _machine->InitializeChances();
    EXPECT_TRUE(log.Contains("Reward 0 10 was used"));
    // -1000 lies below all the ranges laid out here, and the used prize must not claim it either.
    EXPECT_FALSE(_machine->Rewards[0].Contains(-1000)) << "a used prize is out of every draw";
    EXPECT_EQ(_machine->Rewards[1].MinimalChance, 0);
    EXPECT_EQ(_machine->Rewards[1].MaximalChance, 29);
    EXPECT_EQ(_machine->Rewards[2].MaximalChance, 49);
    EXPECT_EQ(_machine->MinimalChanceForSkin(), 50);
    EXPECT_EQ(_machine->MaximalChanceForSkin(), 59);
}

TEST_F(PrizeMachine, EachKeyOpensOneBoxThenTwoVideosRefillThreeKeysAndThenOnlyContinueIsLeft)
{
    // More boxes than keys and videos can open: the two videos are the limit, not the boxes.
    Build(std::vector<ChestReward>(12, Gold(10, 1)), 12);
    Open(3);
    EXPECT_EQ(_game->KeysCount, 3);
    EXPECT_EQ(_window->_animator->CurrentStateName(0), "ShowMain");
    for (int tap = 1; tap <= 3; ++tap)
    {
        ASSERT_TRUE(TapBox());
        EXPECT_EQ(_game->KeysCount, 3 - tap);
        EXPECT_EQ(_window->_currentProgressBarIndex, tap) << "one key mark goes a box";
    }
    EXPECT_EQ(OpenedBoxes(), 3);
    EXPECT_EQ(_harness.Prefs().GetInt("keys"), 0) << "spent keys are stored at once";
    EXPECT_TRUE(_window->_lockUiObject->ActiveSelf()) << "out of keys: the boxes take no more taps";
    EXPECT_TRUE(_window->ShowingLastPrize()) << "the last box's prize on show first";
    EXPECT_NE(_window->_animator->CurrentStateName(0), "SwitchMainToAds");
    // The video panel waits until the last prize has been on show for its time; the extra tenth of
    // a second carries the clock past that moment.
    _harness.StepSeconds(PrizeMachineWindowController::LAST_PRIZE_SECONDS + 0.1f);
    EXPECT_EQ(_window->_animator->CurrentStateName(0), "SwitchMainToAds") << "then the video panel";
    // The result is ignored on purpose: closed boxes remain, so it is true although nothing opens.
    TapBox();
    EXPECT_EQ(OpenedBoxes(), 3) << "a tap past the lock still needs a key";

    // Two videos, three keys each (their success, as the ads driver delivers it).
    for (int video = 1; video <= 2; ++video)
    {
        // The test plays the ads driver's part here. The keys have to be in the game state before
        // the machine hears of the success, as they would be in play.
        _game->AdsKeysCount = _game->MaxKeysCount;
        _machine->OnRewardedSuccess();
        EXPECT_EQ(_machine->RewardedAdsShownCount(), video);
        EXPECT_FALSE(_window->_lockUiObject->ActiveSelf());
        EXPECT_EQ(_window->_currentProgressBarIndex, 0) << "the key marks are full again";
        // The keys are looked at first, so no tap is made once the video's three are spent.
        while (_game->AdsKeysCount > 0 && TapBox())
        {}
    }
    EXPECT_EQ(OpenedBoxes(), 9) << "3 keys and two videos of 3: nine boxes a visit at most";
    EXPECT_EQ(_window->_selectBoxTextAnimator->CurrentStateName(0), "Switch") << "no third video: only continue";
    // Neither the move to the video panel nor its resting state: after the second video the panel
    // must not come back.
    EXPECT_NE(_window->_animator->CurrentStateName(0), "SwitchMainToAds");
    EXPECT_NE(_window->_animator->CurrentStateName(0), "AdsIdle");
}

TEST_F(PrizeMachine, ABoxNeverOpensWithoutAKey)
{
    Build(std::vector<ChestReward>(9, Gold(10, 1)));
    Open(3);
    // Taken away after opening, because the machine would not open without three keys. Both counts
    // have to be 0, as either kind of key opens a box.
    _game->KeysCount = 0;
    _game->AdsKeysCount = 0;
    _boxes[0]->ClickToPrize_GUIAction();
    EXPECT_FALSE(_boxes[0]->IsOpened());
    // The refused box must stay tappable, so that it can still open once there is a key.
    EXPECT_TRUE(_boxes[0]->Button->Interactable);
    _harness.Step(80); // the coin count-up of nothing
    EXPECT_EQ(_game->CoinsCount, 0);
}

// Two counts are told apart: CoinsCount is what the player owns and changes with the tap,
// CoinsShown is what the counter has reached. Coins and key are stored together, so quitting
// during the count-up loses nothing.
TEST_F(PrizeMachine, ABoxsCoinsAreStoredWithItsKeyAndOnlyTheirCountUpWaits)
{
    Build({Gold(40, 1), Gold(40, 1), Gold(40, 1)}, 3);
    Open(3);
    TapBox();
    EXPECT_EQ(_game->CoinsCount, 40) << "the player's as the box opens";
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 40);
    EXPECT_EQ(_harness.Prefs().GetInt("keys"), 2) << "with the key it cost";
    EXPECT_EQ(_game->CoinsShown(), 0) << "the counter shows them arriving after a 1 s pause";
    // After the 1 s pause half a second is left, enough for about 10 of the 40 coins. The whole
    // count-up takes 1 + 40 x 0.05 = 3 s, so it is over by the second check at 3.5 s.
    _harness.StepSeconds(1.5f);
    EXPECT_GT(_game->CoinsShown(), 0);
    EXPECT_LT(_game->CoinsShown(), 40) << "one coin every 0.05 s";
    _harness.StepSeconds(2.0f);
    EXPECT_EQ(_game->CoinsShown(), 40);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 40);
}

TEST_F(PrizeMachine, TheSkinIsWonAtMostOnceAVisitAndOnlyWhenItsWeightCanWinIt)
{
    // A skin weight far above the coins': the first box nearly always holds the skin, and no later one can.
    Build(std::vector<ChestReward>(9, Gold(5, 1)), 9, 1000);
    int skins = 0;
    for (int visit = 0; visit < 20; ++visit)
    {
        // Takes skin 25 away again, or it could not be offered on the next visit.
        _game->UnlockedSkins = {10};
        // A seed for each visit makes the twenty visits differ from one another and yet repeat
        // exactly on the next run.
        Engine::Random::InitState(static_cast<uint32_t>(visit));
        Open(3);
        ASSERT_TRUE(_machine->SkinOnOffer().has_value());
        EXPECT_EQ(*_machine->SkinOnOffer(), 25);
        int won = 0;
        for (int tap = 0; tap < 3; ++tap)
        {
            const bool before = _machine->SkinWasRewarded();
            TapBox();
            // Counts the tap at which the flag turns true. The flag stays up for the rest of the
            // visit, so reading it alone would count the later taps as wins too.
            won += !before && _machine->SkinWasRewarded() ? 1 : 0;
        }
        EXPECT_LE(won, 1);
        skins += won;
        // Closing ends the visit; the next one starts with the skin not yet won, which the count
        // above relies on.
        _window->Close();
    }
    // With 1000 against at most 9 for the coins the first box alone wins in more than 99 visits of
    // 100; one miss in twenty is still allowed.
    EXPECT_GE(skins, 19);
    // Speaks for the last visit alone, since the unlocked skins are put back at the start of each.
    EXPECT_TRUE(_game->IsSkinUnlocked(25));

    // Weight 0: the skin can never be won, so it is not put on offer (and no prize is set aside for it).
    _game->WeightForSkin = 0;
    _game->UnlockedSkins = {10};
    Open(3);
    EXPECT_FALSE(_machine->SkinOnOffer().has_value());
    for (const ChestReward& reward : _machine->Rewards)
    {
        EXPECT_FALSE(reward.AlreadyUsed);
    }
}

TEST_F(PrizeMachine, DrawsFollowTheWeightsOverManySeededVisits)
{
    Build({Gold(10, 50), Gold(20, 30), Gold(30, 20)}, 3);
    // Seeded once, before the loop, so the 3000 visits are one long repeatable sequence and not
    // the same draw over and over.
    Engine::Random::InitState(7);
    std::map<int, int> firstBox;
    const int visits = 3000;
    for (int visit = 0; visit < visits; ++visit)
    {
        Open(3);
        TapBox();
        // After a single tap one reward carries the used mark: the skin's weight is 0, so no prize
        // was set aside at opening. The three values differ, so a value tells which prize it was.
        for (const ChestReward& reward : _machine->Rewards)
        {
            if (reward.AlreadyUsed)
            {
                firstBox[reward.Value] += 1;
            }
        }
        _window->Close();
    }
    // The weights add up to 100, so the expected shares are 0.5, 0.3 and 0.2. Over 3000 visits a
    // share strays by about 0.009 as a rule, so 0.04 leaves ample room and still catches a wrong
    // weighting.
    EXPECT_NEAR(firstBox[10] / double(visits), 0.5, 0.04);
    EXPECT_NEAR(firstBox[20] / double(visits), 0.3, 0.04);
    EXPECT_NEAR(firstBox[30] / double(visits), 0.2, 0.04);
}

TEST_F(PrizeMachine, KeysAVideoGaveAreStoredUntilSpent)
{
    Build(std::vector<ChestReward>(9, Gold(10, 1)));
    Open(3);
    // Spends the three saved keys first, so that the tap after the video has to take one of the
    // video's.
    for (int tap = 0; tap < 3; ++tap)
    {
        TapBox();
    }
    _game->AdsKeysCount = 3;
    _harness.Prefs().SetInt("adskeys", 3); // as the keys video's success stores them
    _machine->OnRewardedSuccess();
    TapBox();
    EXPECT_EQ(_game->AdsKeysCount, 2);
    EXPECT_EQ(_harness.Prefs().GetInt("adskeys"), 2) << "a restart now still finds the two keys left";
}

TEST_F(PrizeMachine, FewerPrizesThanBoxesIsAContentErrorAndTheKeysAreKept)
{
    // Opened before Build, as the error is logged while the scene comes up.
    Engine::LogCapture log;
    Build(std::vector<ChestReward>(5, Gold(10, 1)), 9);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "5 prizes for 9 boxes"), 1) << log.Joined();
    EXPECT_FALSE(_machine->ContentUsable());
    _game->KeysCount = 3;
    // Three keys would be enough, so the refusal comes from the content alone, and a refusal must
    // not cost the player a key.
    EXPECT_FALSE(_game->CanShowPrizeMachine());
    EXPECT_EQ(_game->KeysCount, 3);
}

TEST_F(PrizeMachine, OpensOnlyWithKeysAsTheCurrencyAndEnoughOfThem)
{
    Build(std::vector<ChestReward>(9, Gold(10, 1)));

    struct Case
    {
        CurrencyTypeEnum Currency;
        int Saved;
        int Collected;
        bool Opens;
    };

    // Saved and collected keys count together: 1 + 2 makes the three needed, 1 + 1 does not. In
    // the last row the keys are enough but the currency has none in it.
    const Case cases[] = {
        {CurrencyTypeEnum::CoinsAndKeys, 3, 0, true},
        {CurrencyTypeEnum::Keys, 1, 2, true},
        {CurrencyTypeEnum::CoinsAndKeys, 1, 1, false},
        {CurrencyTypeEnum::Coins, 3, 0, false},
    };
    for (const Case& c : cases)
    {
        _game->GameCurrency = c.Currency;
        _game->KeysCount = c.Saved;
        _game->CurrentKeysCollected = c.Collected;
        // Asked once a case, because a yes also moves the run's keys over to the saved ones; the
        // fields are set afresh for the next case.
        EXPECT_EQ(_game->CanShowPrizeMachine(), c.Opens);
        if (c.Opens)
        {
            EXPECT_EQ(_game->KeysCount, 3) << "the run's keys are saved first";
            EXPECT_EQ(_game->CurrentKeysCollected, 0);
        }
    }
}
