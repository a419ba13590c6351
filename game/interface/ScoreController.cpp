/*
 * Writes the state of the current level to the screen: the score, the best score, the level
 * numbers, the cube progress and the praise line. InitializeScore starts a level by way of
 * ResetData, which calls ResetProgress to store the target in MaxSliderValue. UpdateProgress and
 * UpdateAdditionalScore read that target later, so they need the reset to have run first. Score
 * and level values are read afresh from GameManager on each call, with fallbacks when there is
 * none. Animations are chosen by the state the animator is in, so repeated calls don't restart a
 * window that is already showing.
 */
#include "game/interface/ScoreController.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Random.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/core/SdkLogger.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

namespace Brindlemoss::Casual::SDK
{

using Services::BrindlemossLocalization;
using Services::LocalizationKeys;
using Services::SdkLogger;

namespace
{

// An empty handle is skipped silently, so a scene may leave out labels it doesn't use. The text is
// taken by value so that a temporary can be moved through to the label.
void SetText(const Engine::Handle<Engine::Text>& label, std::string text)
{
    if (Engine::Text* t = label.Get())
    {
        t->SetText(std::move(text));
    }
}

} // namespace

void ScoreController::Reflect(Engine::TypeBuilder<ScoreController>& t)
{
    // The run state (CurrentSliderValue, MaxSliderValue, oldLevel, PraisePhrases) is not
    // registered here. PraisePlayer is registered as an event, so renaming it means looking at
    // whatever refers to it by that string.
    t.Field("Score", &ScoreController::Score)
        .Field("AdditionalScore", &ScoreController::AdditionalScore)
        .Field("BestScore", &ScoreController::BestScore)
        .Field("CurLevel", &ScoreController::CurLevel)
        .Field("NextLevel", &ScoreController::NextLevel)
        .Field("AdditionalCurLevel", &ScoreController::AdditionalCurLevel)
        .Field("AdditionalCurLevel2", &ScoreController::AdditionalCurLevel2)
        .Field("oldCurLevel", &ScoreController::oldCurLevel)
        .Field("AdditionalScore1", &ScoreController::AdditionalScore1)
        .Field("Progress", &ScoreController::Progress)
        .Field("ScoreProgress", &ScoreController::ScoreProgress)
        .Field("SemaphoreProgress", &ScoreController::SemaphoreProgress)
        .Field("CompletedParts", &ScoreController::CompletedParts)
        .Field("IncompletedParts", &ScoreController::IncompletedParts)
        .Field("PraiseText", &ScoreController::PraiseText)
        .Field("ScoreAnimator", &ScoreController::ScoreAnimator)
        .Field("AdditionalScoreGroup", &ScoreController::AdditionalScoreGroup)
        .Field("PraiseAnimator", &ScoreController::PraiseAnimator)
        .Event("PraisePlayer", &ScoreController::PraisePlayer);
}

// Counts as 0 while there is no game or no current player, so the progress methods can run before
// a ball exists.
int ScoreController::CubesOnBall() const
{
    const GameManager* game = GameManager::Instance();
    const Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    return player ? player->GetCollectiblesCount() : 0;
}

void ScoreController::SetProgressBar(float fraction)
{
    if (Engine::Slider* bar = Progress.Get())
    {
        // The range is set before the value because callers pass a fraction: 0.25 means a quarter
        // full only on a slider running from 0 to 1.
        bar->SetRange(0.0f, 1.0f);
        bar->SetValue(fraction);
    }
}

void ScoreController::InitializeScore(int maxProgressValue)
{
    const GameManager* game = GameManager::Instance();
    oldLevel = game ? game->isSingleLevelCohort() : true;
    ResetData(maxProgressValue);
    ShowBestScore();
    SetActive(ScoreProgress, true);
    SetActive(SemaphoreProgress, false);
    // Filled once and kept for later levels. A phrase without a translation is stored as an empty
    // string, so the list still gets three entries.
    if (PraisePhrases.empty())
    {
        for (const char* key : {LocalizationKeys::AMAZING, LocalizationKeys::PERFECT, LocalizationKeys::GREAT})
        {
            PraisePhrases.push_back(BrindlemossLocalization::GetLocalizationText(key).value_or(std::string()));
        }
    }
}

void ScoreController::ResetData(int maxProgressValue)
{
    const GameManager* game = GameManager::Instance();
    // Without a game the labels show level 1, next level 2 and score 0.
    const int level = game ? game->CurrentLevel : 1;
    SetText(CurLevel, std::to_string(level));
    SetText(NextLevel, std::to_string(level + 1));
    SetText(Score, std::to_string(game ? game->CurrentScore : 0));
    ShowLabelledScore();
    ResetProgress(maxProgressValue);
    ShowHideAdditionalInfo(false);
    // Every part goes back to incomplete first, because UpdateChapterProgress at the end only
    // marks parts as completed and never takes a mark back.
    for (const auto& part : CompletedParts)
    {
        SetActive(part, false);
    }
    for (const auto& part : IncompletedParts)
    {
        SetActive(part, true);
    }
    UpdateChapterProgress();
}

void ScoreController::ResetProgress(int maxProgressValue)
{
    // The word is looked up once and reused; if the lookup gave nothing, the next reset tries
    // again.
    if (_levelText.empty())
    {
        _levelText = BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL).value_or(std::string());
    }
    const GameManager* game = GameManager::Instance();
    CurrentSliderValue = CubesOnBall();
    // Must be set before the texts and the bar below, which already show the new target.
    MaxSliderValue = maxProgressValue;
    SetText(oldCurLevel, SdkLogger::Format("{0} / {1}", CurrentSliderValue, MaxSliderValue));
    SetText(AdditionalScore1, SdkLogger::Format("{0}/{1}", CurrentSliderValue, MaxSliderValue));
    // A bonus level has one name wherever it shows: the one its start screen's header gives it.
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    const std::string caption =
        level && level->IsBonusLevel
            ? BrindlemossLocalization::GetLocalizationText(LocalizationKeys::BONUS_LEVEL).value_or("Bonus level")
            : SdkLogger::Format("{0} {1}", _levelText, game ? game->CurrentLevel : 1);
    SetText(AdditionalCurLevel, caption);
    SetText(AdditionalCurLevel2, caption);
    // A target of 0 gives an empty bar instead of a division by zero. The casts keep the fraction:
    // 30 of 120 is 0.25, where integer division would give 0.
    SetProgressBar(MaxSliderValue != 0 ? static_cast<float>(CurrentSliderValue) / static_cast<float>(MaxSliderValue)
                                       : 0.0f);
}

void ScoreController::UpdateScore()
{
    const GameManager* game = GameManager::Instance();
    // On every cube the ball takes: the number is short, its labelled copy reuses its storage.
    SetText(Score, std::to_string(game ? game->CurrentScore : 0));
    ShowLabelledScore();
    ResizeScore();
}

// Makes the score pulse on a pickup. From the low idle state it starts scaling up, and a scale-up
// under way is left to finish. From any other state the high idle state is played from its
// beginning, so quick pickups in a row keep restarting it.
void ScoreController::ResizeScore()
{
    Engine::Animator* animator = ScoreAnimator.Get();
    if (!animator)
    {
        return;
    }
    const std::string_view state = animator->CurrentStateName(0);
    if (state == "ScoreIdleLow")
    {
        animator->Play("ScoreScaleUp");
    }
    else if (state != "ScoreScaleUp")
    {
        animator->Play("ScoreIdleHigh", 0, 0.0f);
    }
}

void ScoreController::UpdateProgress()
{
    const int count = CubesOnBall();
    SetText(oldCurLevel, SdkLogger::Format("{0} / {1}", count, MaxSliderValue));
    SetText(AdditionalScore1, SdkLogger::Format("{0}/{1}", count, MaxSliderValue));
    // Only the bar's value is capped; the texts keep the real count. With 130 cubes and a target
    // of 120 they read 130 / 120 while the bar stands at 1.
    CurrentSliderValue = std::min(count, MaxSliderValue);
    SetProgressBar(MaxSliderValue != 0 ? static_cast<float>(CurrentSliderValue) / static_cast<float>(MaxSliderValue)
                                       : 0.0f);
}

// Marks the first CurrentChapter parts as completed: chapter 2 switches entries 0 and 1. Without a
// level the chapter is 0 and nothing changes.
void ScoreController::UpdateChapterProgress()
{
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    const int chapter = level ? level->CurrentChapter : 0;
    for (int i = 0; i < chapter; ++i)
    {
        // Each list is checked on its own, so the two may differ in length or be shorter than the
        // chapter number.
        if (static_cast<size_t>(i) < CompletedParts.size())
        {
            SetActive(CompletedParts[static_cast<size_t>(i)], true);
        }
        if (static_cast<size_t>(i) < IncompletedParts.size())
        {
            SetActive(IncompletedParts[static_cast<size_t>(i)], false);
        }
    }
}

void ScoreController::UpdateAdditionalScore()
{
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    // Over the target the counter showed during the run, so the lose window and the counter give one number (a
    // retry's lowered target included).
    if (level)
    {
        // Shares its label with the running counter, so a later UpdateProgress or ResetProgress
        // replaces this total.
        SetText(AdditionalScore1, SdkLogger::Format("{0}/{1}", level->GetTotalAccumulatedLevel(), MaxSliderValue));
    }
}

// The returned reference is to a member that the next call overwrites, so use it at once or copy
// it. The format is cached after the first successful lookup; without one the bare number is
// shown.
const std::string& ScoreController::LabelledScore()
{
    if (_scoreLocaled.empty())
    {
        _scoreLocaled =
            BrindlemossLocalization::GetLocalizationText(LocalizationKeys::SCORE_FORMAT).value_or(std::string());
    }
    const GameManager* game = GameManager::Instance();
    SdkLogger::FormatInto(_labelledScore, _scoreLocaled.empty() ? std::string_view("{0}") : _scoreLocaled,
                          game ? game->CurrentScore : 0);
    return _labelledScore;
}

void ScoreController::ShowLabelledScore()
{
    if (Engine::Text* label = AdditionalScore.Get())
    {
        label->AssignText(LabelledScore());
    }
}

void ScoreController::ShowBestScore()
{
    if (_bestScoreLocaled.empty())
    {
        _bestScoreLocaled =
            BrindlemossLocalization::GetLocalizationText(LocalizationKeys::BEST_SCORE_FORMAT).value_or(std::string());
    }
    const GameManager* game = GameManager::Instance();
    // Without a localized format the number alone stands.
    const std::string format = _bestScoreLocaled.empty() ? std::string("{0}") : _bestScoreLocaled;
    SetText(BestScore, SdkLogger::Format(format, game ? game->BestScore : 0));
}

// Here IdleWindow counts as hidden: showing starts from it, and hiding does nothing in it. Asking
// for the state the group is already in plays nothing.
void ScoreController::ShowHideAdditionalInfo(bool show)
{
    Engine::Animator* group = AdditionalScoreGroup.Get();
    if (!group)
    {
        return;
    }
    const std::string_view state = group->CurrentStateName(0);
    if (show && (state == "HideWindow" || state == "IdleWindow"))
    {
        group->Play("ShowWindow");
    }
    else if (!show && state == "ShowWindow")
    {
        group->Play("HideWindow");
    }
}

void ScoreController::SetMaxProgress()
{
    // Fills the bar alone; CurrentSliderValue and the count texts stay as they were, and the next
    // UpdateProgress draws the real fraction again.
    SetProgressBar(1.0f);
}

void ScoreController::PraisePlayer()
{
    Engine::Animator* animator = PraiseAnimator.Get();
    // A new phrase is accepted only in the idle state, so praise arriving while one is showing is
    // dropped, not queued, and the visible text never changes midway.
    if (!animator || animator->CurrentStateName(0) != "PraiseTextIdle" || PraisePhrases.empty())
    {
        return;
    }
    // The index stays inside the list only if Range leaves out its upper bound, since that bound
    // is the list's size.
    SetText(PraiseText,
            PraisePhrases[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(PraisePhrases.size())))]);
    animator->Play("PraiseTextShow");
}

} // namespace Brindlemoss::Casual::SDK
