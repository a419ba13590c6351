/*
 * Fills a progress bar and its percent label over time. StartAccumulation stores the range and
 * starts a delayed routine; that routine sets AccumulationStarted, and from then on Update
 * advances the bar each frame until it reaches the end. A fill ending below 100 unlocks the screen
 * as it begins, while one reaching 100 signals the goal after a further pause.
 */
#include "game/meta/AccumulationHelper.h"

#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/interface/GuiController.h"

#include <cmath>

namespace Brindlemoss::Casual::SDK
{

void AccumulationHelper::Reflect(Engine::TypeBuilder<AccumulationHelper>& t)
{
    t.Field("Gui", &AccumulationHelper::Gui)
        .Field("Percents", &AccumulationHelper::Percents)
        .Field("FillImage", &AccumulationHelper::FillImage)
        .Field("FillSpeed", &AccumulationHelper::FillSpeed);
}

void AccumulationHelper::Start()
{
    InitializePercent();
}

// The two values are separate so that the bar can move smoothly while the label shows whole
// numbers: 45.3 fills 0.453 of the image beside a label of 45%.
void AccumulationHelper::Show(float percent, int shownPercent)
{
    if (Engine::Text* label = Percents.Get())
    {
        label->SetText(Services::SdkLogger::Format("{0}%", shownPercent));
    }
    if (Engine::Image* fill = FillImage.Get())
    {
        fill->SetFillAmount(percent / 100.0f);
    }
}

void AccumulationHelper::InitializePercent()
{
    const GameManager* game = GameManager::Instance();
    const int progress = game ? game->CurrentAccumulationProgress : 0;
    Show(static_cast<float>(progress), progress);
}

void AccumulationHelper::StartAccumulation(int startProgress, int endProgress, int skinIndex)
{
    LocalSkinIndex = skinIndex;
    LocalStartProgress = static_cast<float>(startProgress);
    LocalEndProgress = static_cast<float>(endProgress);
    NeedUnlockSkin = endProgress >= 100;
    StartCoroutine(DelayedStartAccumulation());
}

Engine::Routine AccumulationHelper::DelayedStartAccumulation()
{
    co_await Engine::WaitSeconds{START_DELAY_SECONDS};
    // Set before the flag, since Update starts reading it as soon as AccumulationStarted is true.
    CurrentProgress = LocalStartProgress;
    AccumulationStarted = true;
    if (!NeedUnlockSkin)
    {
        if (GuiController* gui = Gui.Get())
        {
            gui->UnlockAccumulationScreen();
        }
    }
}

void AccumulationHelper::Update()
{
    if (!AccumulationStarted)
    {
        return;
    }
    // Within 0.05 of the end the fill counts as done. From 40 to 70 at 9 percent per second it
    // takes about 3.3 seconds; an end at or below the start finishes on the first update.
    if (LocalEndProgress - CurrentProgress > 0.05f)
    {
        CurrentProgress = std::min(CurrentProgress + FillSpeed * Engine::Time::DeltaTime(), LocalEndProgress);
        // Halves go to the even neighbour, as the label's whole numbers always have.
        Show(CurrentProgress, static_cast<int>(std::nearbyint(CurrentProgress)));
        return;
    }
    // Cleared first so that this ending runs once; otherwise each frame would start another unlock
    // routine.
    AccumulationStarted = false;
    CurrentProgress = LocalEndProgress;
    if (NeedUnlockSkin)
    {
        // Forces exactly 100, even if the end value was higher.
        Show(100.0f, 100);
        StartCoroutine(DelayedShowSkinUnlock());
    }
}

Engine::Routine AccumulationHelper::DelayedShowSkinUnlock()
{
    co_await Engine::WaitSeconds{GOAL_DELAY_SECONDS};
    if (GuiController* gui = Gui.Get())
    {
        gui->AccumulationGoalReached();
    }
}

} // namespace Brindlemoss::Casual::SDK
