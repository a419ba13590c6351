/*
 * Activates the gates at start and the finish line from a coroutine, whose handle is checked only
 * after the wait; either object may be unset.
 */
#include "game/mechanics/GamblingChunkHelper.h"

namespace Brindlemoss::Casual::Ball
{

void GamblingChunkHelper::Start()
{
    if (Gates)
    {
        Gates->SetActive(true);
    }
    StartCoroutine(DelayedFinishShow());
}

Engine::Routine GamblingChunkHelper::DelayedFinishShow()
{
    co_await Engine::WaitSeconds{FINISH_SHOW_DELAY_SECONDS};
    if (FinishLine)
    {
        FinishLine->SetActive(true);
    }
}

} // namespace Brindlemoss::Casual::Ball
