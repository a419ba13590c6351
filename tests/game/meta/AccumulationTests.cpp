// The accumulation towards a skin: the gain per won level, its cap and storage, the claim into the worn (and
// second) slot, and the bar that shows the fill and signals the interface.
#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/interface/GuiController.h"
#include "game/meta/AccumulationHelper.h"
#include "game/meta/SkinsController.h"

#include <gtest/gtest.h>

using namespace Brindlemoss::Casual::SDK;

namespace
{

// Puts the game state and the skins controller on one object, with a catalogue of one common skin,
// 10, and three accumulation skins, 40 to 42. Three are enough for a choice to remain once one has
// been claimed.
class Accumulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        // A fixed seed makes the draws the same on each run, so the checks on the ends of the
        // range can't fail by chance.
        Engine::Random::InitState(7);
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _skins = managers->AddComponent<SkinsController>();
        _skins->PlayerRootObj = _harness.World().CreateObject("PlayerRoot");
        auto catalogue = std::make_shared<SkinsConfigurationPreset>();
        catalogue->Skins.push_back({"", "icons/skin_10", 10, SkinUniqueness::Common, "skins/Ball_10", ""});
        for (int i = 40; i < 43; ++i)
        {
            const std::string id = std::to_string(i);
            catalogue->Skins.push_back(
                {"", "icons/skin_" + id, i, SkinUniqueness::Accumulation, "skins/Ball_" + id, ""});
        }
        _skins->SkinsPreset.Set(catalogue);
    }

    // The fallback of -1 keeps a value that was never stored apart from a stored 0, which the
    // claim and the giving up must both write.
    int StoredProgress() { return _harness.Prefs().GetInt("accprogress", -1); }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    SkinsController* _skins = nullptr;
};

} // namespace

TEST_F(Accumulation, EachWinAddsSevenToSeventeenPointsCappedAtAHundredAndStored)
{
    struct Case
    {
        int Start;
        int Lowest;
        int Highest;
    };

    // From 83 the largest gain lands exactly on 100 (83 + 17). From 95 even the smallest goes over
    // (95 + 7 = 102) and is cut to 100, so both bounds meet there.
    const Case cases[] = {{0, 7, 17}, {50, 57, 67}, {83, 90, 100}, {95, 100, 100}, {100, 100, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.Start);
        // Both start outside the possible results, so the first draw replaces them.
        int lowest = 1000;
        int highest = -1;
        // There are eleven possible gains, 7 to 17, so 400 draws are ample to meet both ends.
        for (int draw = 0; draw < 400; ++draw)
        {
            // Set back before each draw; otherwise the gains would add up and soon sit at the cap.
            _game->CurrentAccumulationProgress = c.Start;
            const int progress = _game->AccumulatePoints();
            ASSERT_EQ(progress, _game->CurrentAccumulationProgress);
            ASSERT_EQ(StoredProgress(), progress) << "stored the moment it changes";
            lowest = std::min(lowest, progress);
            highest = std::max(highest, progress);
        }
        // Both ends of the range come up: the upper bound is included.
        EXPECT_EQ(lowest, c.Lowest);
        EXPECT_EQ(highest, c.Highest);
    }
}

TEST_F(Accumulation, ClaimingUnlocksAndWearsTheSkinFillsTheSecondSlotWhenSetAndStartsAgain)
{
    struct Case
    {
        bool UseSecondarySlot;
        int ExpectedSecondary;
    };

    // The second slot is set to 100 beforehand: it keeps that value when the option is off and
    // takes the claimed 41 when it is on.
    for (const Case c : {Case{false, 100}, Case{true, 41}})
    {
        SCOPED_TRACE(c.UseSecondarySlot ? "second slot used" : "second slot left alone");
        // Both rounds share one game object and one store, so the stored keys and the fields are
        // put back by hand. Otherwise skin 41 would already be unlocked in the second round.
        _harness.Prefs().DeleteAll();
        _game->UnlockedSkins = {10};
        _game->SecondarySkin = 100;
        _game->CurrentAccumulationProgress = 100;
        _game->UseSecondarySlotForAccumulatedSkins = c.UseSecondarySlot;
        _game->UnlockAccumulatedSkin(41);
        EXPECT_TRUE(_game->IsSkinUnlocked(41));
        // The unlocked skins are stored as one comma-separated text, with the new one at the end.
        EXPECT_EQ(_harness.Prefs().GetString("skins"), "10,41");
        EXPECT_EQ(_game->CurrentSkin, 41) << "worn at once";
        EXPECT_EQ(_harness.Prefs().GetInt("cskin"), 41);
        EXPECT_EQ(_game->SecondarySkin, c.ExpectedSecondary);
        EXPECT_EQ(_harness.Prefs().HasKey("secskin"), c.UseSecondarySlot);
        EXPECT_EQ(_game->CurrentAccumulationProgress, 0);
        EXPECT_EQ(StoredProgress(), 0);
        // The skin drawn next is another one of the class.
        for (int draw = 0; draw < 50; ++draw)
        {
            const int next = _skins->GetRandomSkinForAccumulation();
            EXPECT_TRUE(next == 40 || next == 42) << next;
        }
    }
}

TEST_F(Accumulation, GivingUpStoresZero)
{
    _game->CurrentAccumulationProgress = 100;
    _game->ResetAccumulationProgress();
    EXPECT_EQ(_game->CurrentAccumulationProgress, 0);
    EXPECT_EQ(StoredProgress(), 0);
    // The test never sets this list, so skin 10 is what the game state begins with.
    EXPECT_EQ(_game->UnlockedSkins, std::vector<int>{10}) << "nothing is unlocked";
}

namespace
{

// The bar on its own objects, with an interface controller that hears its two signals.
class AccumulationBar : public Accumulation
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it registers the components and makes the game state
        // that the bar shows. GoogleTest calls just the overriding SetUp, so it must be called
        // here.
        Accumulation::SetUp();
        Engine::Runtime& world = _harness.World();
        _gui = world.CreateObject("Gui")->AddComponent<GuiController>();
        _button = world.CreateObject("UnlockButton")->AddComponent<Engine::Button>();
        // Starts off, so that a test finding it on knows the bar switched it.
        _button->Interactable = false;
        _gui->AccumulationUnlockButton = _button;
        Engine::GameObject* bar = world.CreateObject("Bar");
        _bar = bar->AddComponent<AccumulationHelper>();
        _text = world.CreateObject("Percents", bar)->AddComponent<Engine::Text>();
        _fill = world.CreateObject("Fill", bar)->AddComponent<Engine::Image>();
        _fill->FillMethod = Engine::ImageFillMethod::Horizontal;
        _bar->Gui = _gui;
        _bar->Percents = _text;
        _bar->FillImage = _fill;
        // The frame comes last, so the bar starts with its references already in place.
        _harness.Step();
    }

    GuiController* _gui = nullptr;
    Engine::Button* _button = nullptr;
    AccumulationHelper* _bar = nullptr;
    Engine::Text* _text = nullptr;
    Engine::Image* _fill = nullptr;
};

} // namespace

TEST_F(AccumulationBar, ShowsTheStoredProgressThenFillsInWholeNumbersAndOpensTheContinueBelowAHundred)
{
    _game->CurrentAccumulationProgress = 40;
    _bar->InitializePercent();
    EXPECT_EQ(_text->GetText(), "40%");
    EXPECT_FLOAT_EQ(_fill->FillAmount(), 0.4f);

    // From 40 to 55, for skin 41. The two checks at 0.75 s and 0.85 s enclose the moment when the
    // wait ends.
    _bar->StartAccumulation(40, 55, 41);
    _harness.StepSeconds(0.75f);
    EXPECT_FALSE(_bar->AccumulationStarted) << "a short wait first";
    EXPECT_FALSE(_button->Interactable);
    _harness.StepSeconds(0.1f);
    EXPECT_TRUE(_bar->AccumulationStarted);
    EXPECT_TRUE(_button->Interactable) << "a fill that stops short of 100 opens the way on when it starts";
    // 9 points a second: 15 points take about 1.7 s.
    _harness.StepSeconds(1.0f);
    EXPECT_TRUE(_bar->AccumulationStarted);
    // About 1.05 s of filling at 9 points a second gives 9.45 points, so the value is near 49.45,
    // well inside the bounds.
    EXPECT_GT(_bar->CurrentProgress, 45.0f);
    EXPECT_LT(_bar->CurrentProgress, 54.0f);
    const std::string shown = _text->GetText();
    // The text shows the nearest whole number, not the value cut off: 49.6 would read 50%.
    EXPECT_EQ(shown, std::to_string(static_cast<int>(std::nearbyint(_bar->CurrentProgress))) + "%");
    // By now about 2 s of filling would give 18 points, more than the 15 needed, so the bar must
    // stop at 55 and not run past it.
    _harness.StepSeconds(1.0f);
    EXPECT_FALSE(_bar->AccumulationStarted);
    EXPECT_EQ(_text->GetText(), "55%");
    EXPECT_FLOAT_EQ(_fill->FillAmount(), 0.55f);
    EXPECT_FALSE(_gui->AccumulationGoalReady);
}

TEST_F(AccumulationBar, AtAHundredItShowsTheFullBarAndSignalsTheGoalHalfASecondLater)
{
    _bar->StartAccumulation(95, 100, 41);
    // The wait takes 0.8 s and 5 points at 9 a second take about 0.56 s, so the bar has been full
    // for some 0.14 s, still within the half-second pause.
    _harness.StepSeconds(0.8f + 0.7f);
    EXPECT_FALSE(_bar->AccumulationStarted);
    EXPECT_EQ(_text->GetText(), "100%");
    EXPECT_FLOAT_EQ(_fill->FillAmount(), 1.0f);
    EXPECT_FALSE(_gui->AccumulationGoalReady) << "not before the pause";
    // The bar has now been full for about 0.7 s, past the pause.
    _harness.StepSeconds(0.55f);
    EXPECT_TRUE(_gui->AccumulationGoalReady);
    EXPECT_FALSE(_button->Interactable) << "the bar's own button stays off at the goal";
}
