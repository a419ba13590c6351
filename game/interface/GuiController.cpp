#include "game/interface/GuiController.h"

#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

void GuiController::Reflect(Engine::TypeBuilder<GuiController>& t)
{
    t.Field("DelayForWinWindow", &GuiController::DelayForWinWindow)
        .Field("AdditionalDelayForWinWindowInWashingMode", &GuiController::AdditionalDelayForWinWindowInWashingMode)
        .Field("DelayForLoseWindow", &GuiController::DelayForLoseWindow);
}

void GuiController::InitializeGui(int points)
{
    ResetForLevel(points);
}

void GuiController::InitializeDailies()
{
}

bool GuiController::IsDailyRewardAvailable() const
{
    return false;
}

void GuiController::ShowHideDailies(bool)
{
}

void GuiController::ResetForLevel(int points)
{
    _progressMaximum = points;
    _lastResult = -1;
    ReadyToStart = true;
    UpdateCoins(false);
    UpdateKeys();
}

void GuiController::UpdateCoins(bool)
{
    if (const GameManager* game = GameManager::Instance())
    {
        _shownCoins = game->CoinsCount + game->CurrentCoinsCollected;
    }
}

void GuiController::UpdateKeys()
{
    if (const GameManager* game = GameManager::Instance())
    {
        _shownKeys = game->KeysCount + game->CurrentKeysCollected;
    }
}

void GuiController::UpdateScore()
{
}

void GuiController::UpdateProgress()
{
}

void GuiController::UpdateChapterProgress()
{
}

void GuiController::GameOver(bool failed)
{
    ReadyToStart = false;
    _lastResult = failed ? 1 : 0;
}

void GuiController::ShowHideUnpauseHelper(bool show)
{
    _unpauseHelper = show;
}

void GuiController::ShowHideRateApp(bool show)
{
    RateAppShowned = show;
}

void GuiController::ShowHideScore(bool show)
{
    _scoreShown = show;
}

void GuiController::PlayCoinsEffect(Engine::GameObject*)
{
}

Engine::GameObject* GuiController::GetTransformForGems()
{
    return nullptr;
}

void GuiController::FinishTapAndHoldActivate(bool)
{
}

void GuiController::StartGame()
{
    if (!ReadyToStart)
    {
        return;
    }
    ReadyToStart = false;
    if (GameManager* game = GameManager::Instance())
    {
        game->StartGame();
    }
}

void GuiController::ContinueAfterWin()
{
    if (GameManager* game = GameManager::Instance())
    {
        game->SaveCollectedCoins(false);
        game->SaveCollectedKeys();
        const int points = game->NextLevel(false, false, false);
        _progressMaximum = points;
    }
}

void GuiController::RestartAfterLose()
{
    if (GameManager* game = GameManager::Instance())
    {
        _progressMaximum = game->NextLevel(true, false, false);
    }
}

} // namespace Brindlemoss::Casual::SDK
