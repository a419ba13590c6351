/*
 * Switches the daily window between claiming and counting down. InitializeDailies checks the
 * calendar against the window's day slots and only then lets ReinitilizeWindow draw anything.
 * ReinitilizeWindow asks the GameManager whether a reward is due and shows either the claim
 * buttons or the timer. Claims and the end of the countdown come back to it, so the window's mode
 * is decided in one place.
 */
#include "game/meta/DailyWindowController.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/AudioManager.h"
#include "game/meta/DailyDayController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

#include <algorithm>
#include <cstdio>

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

void DailyWindowController::Reflect(Engine::TypeBuilder<DailyWindowController>& t)
{
    t.Field("Days", &DailyWindowController::Days)
        .Field("ButtonsGroup", &DailyWindowController::ButtonsGroup)
        .Field("OneButtonGroup", &DailyWindowController::OneButtonGroup)
        .Field("CounterGroup", &DailyWindowController::CounterGroup)
        .Field("Counter", &DailyWindowController::Counter)
        .Field("NoAdsAvailable", &DailyWindowController::NoAdsAvailable)
        .Field("MultipliedRewardText", &DailyWindowController::MultipliedRewardText);
    t.Event("GetReward", &DailyWindowController::GetReward_Binding);
    t.Event("GetRewardMultiplied", &DailyWindowController::GetRewardMultiplied_Binding);
}

void DailyWindowController::InitializeDailies(const std::vector<DailyRewardEntity>& rewards)
{
    LocalRewards = rewards;
    // Stays false through each early return below, so a bad calendar also disables a window that
    // had accepted an earlier one.
    _calendarUsable = false;
    if (rewards.empty())
    {
        Engine::Log::Error(
            "daily rewards: the calendar (GameManager.DailyRewards) has no days; the window stays closed");
        return;
    }
    // Only too few slots is an error. A window with more days than the calendar passes, and its
    // extra days are not touched here.
    if (Days.size() < rewards.size())
    {
        Engine::Log::Error("daily rewards: the calendar has " + std::to_string(rewards.size()) +
                           " days but the window '" + GetGameObject().Name() + "' draws only " +
                           std::to_string(Days.size()) + "; the window stays closed");
        return;
    }
    for (size_t k = 0; k < rewards.size(); ++k)
    {
        if (!Days[k])
        {
            Engine::Log::Error("daily rewards: day " + std::to_string(k + 1) + " of the window '" +
                               GetGameObject().Name() + "' is missing; the window stays closed");
            return;
        }
    }
    _calendarUsable = true;
    ReinitilizeWindow();
}

void DailyWindowController::ReinitilizeWindow()
{
    const GameManager* game = GameManager::Instance();
    if (!_calendarUsable || !game)
    {
        return;
    }
    for (size_t k = 0; k < LocalRewards.size() && k < Days.size(); ++k)
    {
        if (DailyDayController* day = Days[k].Get())
        {
            day->InitializeDay(LocalRewards[k]);
        }
    }
    // The timer is stopped in this branch and started in the other, so Update counts only while
    // the counter is shown.
    if (game->IsDailyRewardAvailable())
    {
        SetActive(CounterGroup, false);
        StartStopTimer(false);
        const bool skin = game->DailyRewardPaysSkin();
        // A skin cannot be multiplied, so a skin day offers the single button in place of the
        // pair.
        SetActive(ButtonsGroup, !skin);
        SetActive(OneButtonGroup, skin);
        if (Engine::Text* label = MultipliedRewardText.Get())
        {
            // With 100 coins and a multiplier of 3 the label reads "x3: 300".
            label->SetText(SdkLogger::Format("x{0}: {1}", game->CoinsForAdsMultiplier,
                                             game->GetDailyRewardCoins() * game->CoinsForAdsMultiplier));
        }
        return;
    }
    SetActive(ButtonsGroup, false);
    SetActive(OneButtonGroup, false);
    SetActive(CounterGroup, true);
    TimeLeft = static_cast<float>(game->SecondsUntilDailyReward());
    if (Engine::Text* label = Counter.Get())
    {
        label->SetText(CountdownText(TimeLeft));
    }
    StartStopTimer(true);
}

// A plain claim is made at once and the window redrawn. A multiplied one is handed to the video,
// and the window is redrawn from its callback.
void DailyWindowController::GetReward(bool multiplied)
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(AudioClipsEnum::Tap);
    }
    GameManager* game = GameManager::Instance();
    if (!game || !_calendarUsable)
    {
        return;
    }
    if (game->IsDailyRewardAvailable())
    {
        if (multiplied)
        {
            // The same rewarded pattern as every other offer: a video must be ready, and the claim (with its
            // placement) happens only once it was watched.
            Engine::Handle<DailyWindowController> self(this);
            const bool shown = game->ShowDailyRewardRewarded([self] {
                // The video may outlast the window, so the callback goes through a handle and does
                // nothing if the window is gone.
                if (DailyWindowController* window = self.Get())
                {
                    window->ReinitilizeWindow();
                }
            });
            if (!shown && NoAdsAvailable)
            {
                NoAdsAvailable->Play("NotEnoughShow", 0, 0.0f);
            }
            // Returns without a redraw, because nothing has been claimed yet at this point.
            return;
        }
        game->GetDailyReward(false);
    }
    // Also reached when no reward was due, so a tap on an outdated button brings the countdown
    // back.
    ReinitilizeWindow();
}

void DailyWindowController::Update()
{
    if (!TimerStarted)
    {
        return;
    }
    // Asks the GameManager again instead of assuming the reward is due: the redraw either shows
    // the buttons and stops the timer, or loads a fresh TimeLeft and goes on counting.
    if (TimeLeft <= 0.0f)
    {
        ReinitilizeWindow();
        return;
    }
    TimeLeft -= Engine::Time::DeltaTime();
    if (Engine::Text* label = Counter.Get())
    {
        label->SetText(CountdownText(TimeLeft));
    }
}

// Drops fractions and treats negative time as zero. 18189 seconds give 5 hours, 303 % 60 = 3
// minutes and 9 seconds, so "5:03:09"; 90000 seconds give "25:00:00".
std::string DailyWindowController::CountdownText(float secondsLeft)
{
    const long long total = static_cast<long long>(std::max(secondsLeft, 0.0f));
    // More than a day away (a clock set back): the hours run on past 23 rather than dropping whole days.
    const long long hours = total / 3600;
    const int minutes = static_cast<int>(total / 60 % 60);
    const int seconds = static_cast<int>(total % 60);
    char time[48];
    std::snprintf(time, sizeof time, "%lld:%02d:%02d", hours, minutes, seconds);
    const std::string format =
        Services::BrindlemossLocalization::GetLocalizationText(Services::LocalizationKeys::DAILY_COUNTDOWN_FORMAT)
            .value_or(COUNTDOWN_FORMAT);
    return SdkLogger::Format(format, std::string(time));
}

} // namespace Brindlemoss::Casual::SDK
