#pragma once

#include "engine/scene/GameObject.h"
#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// The screen interface of the main scene. This holds the state and operations the game flow calls;
// the windows themselves hang off it.
class GuiController : public Engine::Component
{
    ENGINE_COMPONENT("GuiController")
public:
    static constexpr const char* SHOW_WINDOW_STATE = "ShowWindow";
    static constexpr const char* IDLE_WINDOW_STATE = "IdleWindow";
    static constexpr const char* HIDE_WINDOW_STATE = "HideWindow";

    float DelayForWinWindow = 2.0f;
    float AdditionalDelayForWinWindowInWashingMode = 1.0f;
    float DelayForLoseWindow = 1.5f;

    bool ReadyToStart = false;
    bool LevelPaused = false;
    bool RateAppShowned = false;

    static void Reflect(Engine::TypeBuilder<GuiController>& t);

    // Called by the game flow.
    void InitializeGui(int points);
    void InitializeDailies();
    bool IsDailyRewardAvailable() const;
    void ShowHideDailies(bool show);
    void ResetForLevel(int points);
    void UpdateCoins(bool withUnlockButton);
    void UpdateKeys();
    void UpdateScore();
    void UpdateProgress();
    void UpdateChapterProgress();
    void GameOver(bool failed);
    void ShowHideUnpauseHelper(bool show);
    void ShowHideRateApp(bool show);
    void ShowHideScore(bool show);
    void PlayCoinsEffect(Engine::GameObject* from);
    Engine::GameObject* GetTransformForGems();
    void FinishTapAndHoldActivate(bool deactivate);

    // Screen actions.
    // The start press: starts the level when the main screen is up.
    void StartGame();
    // After a win: the run's coins and keys are saved and the next level comes.
    void ContinueAfterWin();
    // After a loss: the same level again.
    void RestartAfterLose();

    // What the screen shows, for tests and tools.
    int ShownCoins() const { return _shownCoins; }
    int ShownKeys() const { return _shownKeys; }
    int ProgressMaximum() const { return _progressMaximum; }
    bool UnpauseHelperShown() const { return _unpauseHelper; }
    bool ScoreShown() const { return _scoreShown; }
    // -1 while a level runs; 0 after a win, 1 after a loss.
    int LastResult() const { return _lastResult; }

private:
    int _shownCoins = 0;
    int _shownKeys = 0;
    int _progressMaximum = 0;
    bool _unpauseHelper = false;
    bool _scoreShown = true;
    int _lastResult = -1;
};

} // namespace Brindlemoss::Casual::SDK
