/*
 * Explains the game to the player through one-time hints, a cause line in the lose window and a
 * notice about a lowered cube target. Update drives the first and the last: it rescans when the
 * level changes, refreshes the numbers, then either counts down the hint on screen or looks for
 * the next one to show. Start loads which hints were already seen, and ShowOnce stores each new
 * one, so hints stay shown across sessions. The lose window's lines are written only on request,
 * through ShowLoseDetails.
 */
#include "game/interface/PlayerHints.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/core/SdkLogger.h"
#include "game/interface/GuiController.h"
#include "game/interface/ScoreController.h"
#include "game/interface/WindowRules.h"
#include "game/mechanics/CopterController.h"
#include "game/mechanics/GateController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

namespace Brindlemoss::Casual::SDK
{

using Services::BrindlemossLocalization;
using Services::LocalizationKeys;

namespace
{

// The fallback is used only when the key is missing; a text that is present but empty is returned
// as it is.
std::string Localized(const char* key, const char* fallback)
{
    return BrindlemossLocalization::GetLocalizationText(key).value_or(fallback);
}

// The cube target the counter shows now (a retry's lowered one included).
int TargetOnCounter()
{
    const GameManager* game = GameManager::Instance();
    const GuiController* gui = game ? game->Gui.Get() : nullptr;
    const ScoreController* score = gui ? gui->_ScoreController.Get() : nullptr;
    return score ? score->MaxSliderValue : 0;
}

// How far an object lies ahead of the ball along the track, in world units (negative once passed).
float AheadOfBall(const Engine::GameObject& object)
{
    const GameManager* game = GameManager::Instance();
    const Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    const float ball = player ? player->GetTransform().Position().z : 0.0f;
    return object.GetTransform().Position().z - ball;
}

// The range runs from just behind the ball to SIGHT_DISTANCE ahead. With the ball at z 100, an
// object at 120 or 99.5 counts, while one at 120.5 or 99 does not.
bool InSight(const Engine::GameObject& object)
{
    const float ahead = AheadOfBall(object);
    return object.ActiveInHierarchy() && ahead > -1.0f && ahead <= PlayerHints::SIGHT_DISTANCE;
}

} // namespace

void PlayerHints::Reflect(Engine::TypeBuilder<PlayerHints>& t)
{
    t.Field("HintWindows", &PlayerHints::HintWindows)
        .Field("CubesHintText", &PlayerHints::CubesHintText)
        .Field("GateHintText", &PlayerHints::GateHintText)
        .Field("LoseCause", &PlayerHints::LoseCause)
        .Field("CoinsNote", &PlayerHints::CoinsNote)
        .Field("TargetNotice", &PlayerHints::TargetNotice);
}

void PlayerHints::Start()
{
    const Engine::PreferencesStore& store = Engine::PreferencesStore::Current();
    for (size_t i = 0; i < HINT_COUNT; ++i)
    {
        _shown[i] = store.GetInt(HINT_SHOWN_KEYS[i]) == 1;
    }
    SetActive(CoinsNote, false);
    // UpdateTargetNotice skips its work while the wanted value equals _noticeTarget, which starts
    // at -1 for hidden. A notice left active in the scene would therefore stay up if it were not
    // hidden here.
    if (TargetNotice)
    {
        TargetNotice->GetGameObject().SetActive(false);
    }
    WriteNumberHints();
}

void PlayerHints::Update()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    LevelController* level = game->CurrentLevelController.Get();
    // Searching the level's children is done only when the level object changes, not each frame.
    if (level != _level.Get())
    {
        ScanLevel(level);
    }
    // The counter's target, read once for both.
    const int target = TargetOnCounter();
    WriteNumberHints(target);
    UpdateTargetNotice(level, target);

    const GuiController* gui = game->Gui.Get();
    const bool playing = game->LevelStarted && !game->GameOver && !(gui && gui->LevelPaused);
    // While a hint is up the track is not watched, so one hint cannot push out another. The return
    // also holds in the frame the hint closes, so the next one comes a frame later at the
    // earliest.
    if (_showing >= 0)
    {
        _showLeft -= Engine::Time::DeltaTime();
        // A hint belongs to the run: it goes when its time is up, and at once when the run ends or pauses.
        if (_showLeft <= 0.0f || !playing)
        {
            HideHint();
        }
        return;
    }
    if (playing && level)
    {
        WatchTrack(*level);
    }
}

// Shows at most one hint per call, which is why each hit returns. When several apply, the order
// decides: cubes, chapter end, copter, gate. The others stay unseen and can come up later. Update
// has already checked that the GameManager exists.
void PlayerHints::WatchTrack(const LevelController& level)
{
    const GameManager* game = GameManager::Instance();
    if (!_shown[static_cast<size_t>(Hint::Cubes)] && game->CurrentLevel == 1 && !level.IsBonusLevel)
    {
        ShowOnce(Hint::Cubes);
        return;
    }
    const Ball::PlayerController* player = game->CurrentPlayerController.Get();
    if (!_shown[static_cast<size_t>(Hint::Chapter)] && player && player->RemovingCubesActive)
    {
        ShowOnce(Hint::Chapter);
        return;
    }
    if (!_shown[static_cast<size_t>(Hint::Copter)])
    {
        for (const auto& copter : _copters)
        {
            if (copter && InSight(copter->GetGameObject()))
            {
                ShowOnce(Hint::Copter);
                return;
            }
        }
    }
    if (!_shown[static_cast<size_t>(Hint::Gate)] && !level.IsBonusLevel && _gate && InSight(_gate->GetGameObject()))
    {
        ShowOnce(Hint::Gate);
    }
}

// Keeps handles to the copters and to the first gate found. The old ones are dropped before the
// null test, so with no level nothing of the previous one is watched.
void PlayerHints::ScanLevel(LevelController* level)
{
    _level = level;
    _copters.clear();
    _gate = nullptr;
    if (!level)
    {
        return;
    }
    std::vector<Ball::CopterController*> copters;
    level->GetGameObject().GetComponentsInChildren(copters, true);
    for (Ball::CopterController* copter : copters)
    {
        _copters.emplace_back(copter);
    }
    std::vector<Ball::GateController*> gates;
    level->GetGameObject().GetComponentsInChildren(gates, true);
    if (!gates.empty())
    {
        _gate = gates.front();
    }
}

void PlayerHints::ShowOnce(Hint hint)
{
    const size_t index = static_cast<size_t>(hint);
    if (_shown[index])
    {
        return;
    }
    // Marked as seen before it is shown, in memory and in the store, so a hint cut short by a
    // pause or the end of the run does not return.
    _shown[index] = true;
    Engine::PreferencesStore::Current().SetInt(HINT_SHOWN_KEYS[index], 1);
    ShowHint(hint);
}

// Replaces whatever hint is up. If HintWindows has no entry for the hint, it still counts as
// showing until its time runs out; no window opens, but nothing else fails.
void PlayerHints::ShowHint(Hint hint)
{
    HideHint();
    const size_t index = static_cast<size_t>(hint);
    WriteNumberHints();
    if (index < HintWindows.size())
    {
        ShowWindow(HintWindows[index].Get(), WindowRest::Hidden);
    }
    _showing = static_cast<int>(index);
    _showLeft = HINT_SECONDS;
}

void PlayerHints::HideHint()
{
    if (_showing >= 0 && static_cast<size_t>(_showing) < HintWindows.size())
    {
        HideWindow(HintWindows[static_cast<size_t>(_showing)].Get(), WindowRest::Hidden);
    }
    _showing = -1;
}

void PlayerHints::WriteNumberHints()
{
    WriteNumberHints(TargetOnCounter());
}

// Called each frame, so the labels are rewritten only when the target moves, say from 30 to 24.
// _numbersFor starts at -1, so a first target of 0 is written too.
void PlayerHints::WriteNumberHints(int target)
{
    if (target == _numbersFor)
    {
        return;
    }
    _numbersFor = target;
    if (Engine::Text* label = CubesHintText.Get())
    {
        label->SetText(Services::SdkLogger::Format(Localized(LocalizationKeys::HINT_CUBES_FORMAT, "{0}"), target));
    }
    if (Engine::Text* label = GateHintText.Get())
    {
        label->SetText(Services::SdkLogger::Format(Localized(LocalizationKeys::HINT_GATE_FORMAT, "{0}"), target));
    }
}

// The start screen of a retry that asks for fewer cubes than the level's own target says so, with the number the
// counter shows.
void PlayerHints::UpdateTargetNotice(const LevelController* level, int target)
{
    const GameManager* game = GameManager::Instance();
    Engine::Text* notice = TargetNotice.Get();
    if (!notice)
    {
        return;
    }
    // GameOver with LevelStarted false is the start screen. For a level that needs 30 cubes and a
    // counter at 24, the notice reads 24; at 30 the target is not below the level's own, so it
    // stays hidden.
    const bool lowered = game && level && game->GameOver && !game->LevelStarted && game->ChangedLevelMaximum > 1 &&
                         target < level->NeededProgression;
    const int shown = lowered ? target : -1;
    if (shown == _noticeTarget)
    {
        return;
    }
    _noticeTarget = shown;
    if (lowered)
    {
        notice->SetText(Services::SdkLogger::Format(Localized(LocalizationKeys::TARGET_LOWERED_FORMAT, "{0}"), target));
    }
    notice->GetGameObject().SetActive(lowered);
}

// Reads the cause from how GameManager recorded the last completion: reason 1 is too few cubes,
// reason 2 a fall or an obstacle, told apart by the player's FellOffTrack. A win or any other
// reason gives None.
PlayerHints::LossCause PlayerHints::CauseOfLastLoss()
{
    const GameManager* game = GameManager::Instance();
    if (!game || !game->LastCompletionFailed)
    {
        return LossCause::None;
    }
    if (game->LastCompletionReason == 1)
    {
        return LossCause::TooFewCubes;
    }
    if (game->LastCompletionReason == 2)
    {
        const Ball::PlayerController* player = game->CurrentPlayerController.Get();
        return player && player->FellOffTrack ? LossCause::Fell : LossCause::Obstacle;
    }
    return LossCause::None;
}

void PlayerHints::ShowLoseDetails()
{
    const GameManager* game = GameManager::Instance();
    const bool coinsLost = game && game->CurrentCoinsCollected > 0;
    // A loss without coins does not use up the note; it waits for the first lost run that had
    // some.
    const bool note = coinsLost && Engine::PreferencesStore::Current().GetInt(COINS_NOTE_SHOWN_KEY) != 1;
    if (note)
    {
        Engine::PreferencesStore::Current().SetInt(COINS_NOTE_SHOWN_KEY, 1);
    }
    WriteLoseDetails(CauseOfLastLoss(), note);
}

// Sets both lines each time, so nothing remains from an earlier loss. With None, key stays null
// and the cause line is hidden instead of showing an old text.
void PlayerHints::WriteLoseDetails(LossCause cause, bool coinsNote)
{
    SetActive(CoinsNote, coinsNote);
    Engine::Text* label = LoseCause.Get();
    if (!label)
    {
        return;
    }
    const char* key = nullptr;
    const char* fallback = "";
    switch (cause)
    {
        case LossCause::Obstacle:
            key = LocalizationKeys::LOSE_OBSTACLE;
            fallback = "The ball hit the spikes";
            break;
        case LossCause::Fell:
            key = LocalizationKeys::LOSE_FELL;
            fallback = "The ball fell off the track";
            break;
        case LossCause::TooFewCubes:
            key = LocalizationKeys::LOSE_CUBES;
            fallback = "Too few cubes to open the gate";
            break;
        case LossCause::None:
            break;
    }
    label->GetGameObject().SetActive(key != nullptr);
    if (key)
    {
        label->SetText(Localized(key, fallback));
    }
}

} // namespace Brindlemoss::Casual::SDK
