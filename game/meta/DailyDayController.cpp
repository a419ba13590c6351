/*
 * Draws one day of the daily calendar from its reward entry and the GameManager's current day.
 * InitializeDay works out which calendar day is due, then sets the background, fade, caption and
 * coin or skin picture to match. It only reads the game's state, so it can be run again after each
 * claim.
 */
#include "game/meta/DailyDayController.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/meta/SkinsController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

namespace Brindlemoss::Casual::SDK
{

void DailyDayController::Reflect(Engine::TypeBuilder<DailyDayController>& t)
{
    t.Field("DayNumber", &DailyDayController::DayNumber)
        .Field("ActiveDayBG", &DailyDayController::ActiveDayBG)
        .Field("NotActiveDayBG", &DailyDayController::NotActiveDayBG)
        .Field("CoinsReward", &DailyDayController::CoinsReward)
        .Field("DayLabel", &DailyDayController::DayLabel)
        .Field("CoinsGroup", &DailyDayController::CoinsGroup)
        .Field("CarGroup", &DailyDayController::CarGroup)
        .Field("SkinIcon", &DailyDayController::SkinIcon)
        .Field("Canvas", &DailyDayController::Canvas);
}

void DailyDayController::Start()
{
    Group();
}

// Looks the canvas group up on the same object when none was assigned and keeps it, so it works
// even if InitializeDay runs before Start.
Engine::CanvasGroup* DailyDayController::Group()
{
    if (!Canvas)
    {
        Canvas = GetGameObject().GetComponent<Engine::CanvasGroup>();
    }
    return Canvas.Get();
}

void DailyDayController::InitializeDay(const DailyRewardEntity& daySettings)
{
    const GameManager* game = GameManager::Instance();
    // An empty calendar has to stop here, since its length is the divisor below.
    if (!game || game->GetTotalDailyRewards() == 0)
    {
        return;
    }
    const int currentDay = game->CurrentDay;
    // CurrentDay keeps counting past the calendar's end, so it is wrapped into 1 to the length.
    // With 7 days, day 7 gives 7, day 8 gives 1 and day 10 gives 3; a day of 0 is treated as 1.
    const int toClaim = (std::max(currentDay, 1) - 1) % game->GetTotalDailyRewards() + 1;
    // A skin already owned is paid in coins, so the day shows coins.
    const bool showsSkin = daySettings.isSkin && DayNumber >= currentDay && !game->IsSkinUnlocked(daySettings.Value);
    SetActive(CarGroup, showsSkin);
    SetActive(CoinsGroup, !showsSkin);
    if (showsSkin && SkinIcon)
    {
        if (const SkinsController* skins = SkinsController::Instance())
        {
            SkinIcon->Sprite = skins->GetIconForSkin(daySettings.Value);
        }
    }
    const bool active = DayNumber == toClaim;
    SetActive(ActiveDayBG, active);
    SetActive(NotActiveDayBG, !active);
    if (Engine::CanvasGroup* group = Group())
    {
        // With day 3 due, days 1 and 2 fade, while day 3 and the later ones stay opaque.
        group->Alpha = !active && DayNumber < toClaim ? PASSED_DAY_ALPHA : 1.0f;
    }
    if (Engine::Text* label = DayLabel.Get())
    {
        const std::string format =
            Services::BrindlemossLocalization::GetLocalizationText(Services::LocalizationKeys::DAY_FORMAT)
                .value_or("Day {0}");
        label->SetText(Services::SdkLogger::Format(format, DayNumber));
    }
    if (Engine::Text* label = CoinsReward.Get())
    {
        // The Value of a skin day is a skin index, so its coins come from AlternativeValue.
        label->SetText(std::to_string(daySettings.isSkin ? daySettings.AlternativeValue : daySettings.Value));
    }
}

} // namespace Brindlemoss::Casual::SDK
