/*
 * Measures when the vibration controller sends pulses and when it holds them back. The tests start
 * or stop a buzz, advance the harness by frames and then count the controller's recorded pulses by
 * kind. A buzz is a state that stays on between frames, while the pulses it gives also depend on
 * the vibration switch and on GameOver.
 */
#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/feedback/VibrationController.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

class Vibration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _vibration = managers->AddComponent<VibrationController>();
        _harness.Step();
        _game->GameOver = false;
    }

    // Counts over the controller's whole record, so a test interested in a later stretch has to
    // take the difference from an earlier count.
    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const auto& pulse : _vibration->Pulses())
        {
            n += pulse.Kind == kind ? 1 : 0;
        }
        return n;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    VibrationController* _vibration = nullptr;
};

} // namespace

TEST_F(Vibration, MutedVibrationSilencesEveryPulse)
{
    _vibration->VibrateCollect();
    EXPECT_EQ(Count("collect"), 1);
    EXPECT_EQ(Engine::Haptics::Pulses().back().Kind, Engine::HapticKind::MediumImpact);
    _game->SwitchVibration();
    _vibration->VibrateCollect();
    _vibration->VibrateLevelEnd();
    _vibration->CubesVibration(true);
    // Thirty frames are half a second, enough for about five cube pulses if vibration were on. The
    // single recorded pulse is the one sent before the switch.
    _harness.Step(30);
    EXPECT_EQ(_vibration->Pulses().size(), 1u);
    EXPECT_TRUE(_vibration->CubesVibroActive) << "the buzz runs on, silently";
}

TEST_F(Vibration, CubeBuzzPulsesOncePerPeriodAndNeverTwiceInAFrame)
{
    _vibration->CubesVibration(true);
    _harness.Step(60); // one second at 1/60 s
    // At six frames per period, 60 frames give 10 pulses. The margin of one covers the immediate
    // first pulse and rounding in the summed frame times.
    EXPECT_NEAR(Count("cube"), 10, 1) << "one pulse per 0.1 s, the first at once";
}

// Frame length is fixed when a harness is built, so this test makes its own. A 0.25 s frame spans
// two and a half periods, yet four frames must give 4 pulses and not 10: missed periods are not
// made up.
TEST(VibrationLongFrames, FramesLongerThanThePeriodPulseEveryFrameButOnce)
{
    Brindlemoss::RegisterGameComponents();
    Engine::HarnessOptions quarterSecondFrames;
    quarterSecondFrames.FrameSeconds = 0.25f;
    Engine::Harness slow(quarterSecondFrames);
    auto* managers = slow.World().CreateObject("Managers");
    auto* game = managers->AddComponent<GameManager>();
    auto* vibration = managers->AddComponent<VibrationController>();
    slow.Step();
    game->GameOver = false;
    vibration->CubesVibration(true);
    // Taken after the buzz is started, so a pulse sent by that call itself would not be counted.
    const size_t before = vibration->Pulses().size();
    slow.Step(4);
    EXPECT_EQ(vibration->Pulses().size() - before, 4u);
}

TEST_F(Vibration, GrowStopsTheCubeBuzzEvenWhenCubeBuzzingIsOff)
{
    _vibration->CubesVibration(true);
    // Switched off while the buzz is already running, so VibrateGrow has to stop it regardless of
    // this setting.
    _vibration->CubeCollectionVibration = false;
    _vibration->VibrateGrow();
    EXPECT_FALSE(_vibration->CubesVibroActive);
    EXPECT_EQ(Count("grow"), 1);
    _vibration->CubesVibration(true);
    EXPECT_FALSE(_vibration->CubesVibroActive) << "with the switch off, the buzz cannot start";
}

TEST_F(Vibration, SoftCopterStopWaitsAFifthOfASecondAndIsNotCancelled)
{
    _vibration->CopterVibration(true, false);
    _vibration->CopterVibration(false, false);
    _vibration->CopterVibration(false, false); // one delayed stop only
    EXPECT_EQ(_vibration->RunningRoutineCount(), 1u);
    _vibration->CopterVibration(true, false); // does not cancel it
    // The stop is due 0.2 s after the first soft request. At 0.1 s the buzz still runs, and at
    // 0.25 s it is off, although a new start was asked for in between.
    _harness.StepSeconds(0.1f);
    EXPECT_TRUE(_vibration->CopterVibroActive);
    _harness.StepSeconds(0.15f);
    EXPECT_FALSE(_vibration->CopterVibroActive);

    _vibration->CopterVibration(true, false);
    _vibration->CopterVibration(false, true);
    EXPECT_FALSE(_vibration->CopterVibroActive) << "a forced stop is at once";
}

TEST_F(Vibration, BuzzesPauseWhileNoLevelIsPlayed)
{
    _vibration->CubesVibration(true);
    _harness.Step(6);
    _game->GameOver = true;
    const int before = Count("cube");
    // Half a second would add about five pulses in a running level, so an unchanged count shows
    // the pause.
    _harness.Step(30);
    EXPECT_EQ(Count("cube"), before);
}
