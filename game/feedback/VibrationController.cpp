/*
 * Turns game events into haptic pulses and drives two repeating buzzes. One-off requests and the
 * buzzes both end in Play, which checks the mute switch, fires the haptic and records it.
 * CubesVibration and CopterVibration only change flags; Update reads those flags and counts the
 * timers down, until the game is over.
 */
#include "game/feedback/VibrationController.h"

#include "engine/scene/Time.h"
#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

void VibrationController::Reflect(Engine::TypeBuilder<VibrationController>& t)
{
    t.Field("CubeCollectionVibration", &VibrationController::CubeCollectionVibration)
        .Field("CubeCollectVibration", &VibrationController::CubeCollectVibration)
        .Field("CopterCollectCubesVibration", &VibrationController::CopterCollectCubesVibration)
        .Field("ItemCollectVibration", &VibrationController::ItemCollectVibration)
        .Field("GrowOnCubesVibration", &VibrationController::GrowOnCubesVibration)
        .Field("ObstacleImpactVibration", &VibrationController::ObstacleImpactVibration)
        .Field("LevelSuccessVibration", &VibrationController::LevelSuccessVibration)
        .Field("LevelFailedVibration", &VibrationController::LevelFailedVibration)
        .Field("LevelEndVibration", &VibrationController::LevelEndVibration)
        .Field("DestructibleObjectHit", &VibrationController::DestructibleObjectHit)
        .Field("SkinSelectorVibration", &VibrationController::SkinSelectorVibration)
        .Field("CubesVibrationFrequency", &VibrationController::CubesVibrationFrequency)
        .Field("_CopterVibrationFrequency", &VibrationController::_CopterVibrationFrequency)
        .Field("PixelArtDestroy", &VibrationController::PixelArtDestroy);
}

void VibrationController::Play(HapticKind type, const char* what)
{
    const GameManager* game = GameManager::Instance();
    if (game && game->VibrationMuted)
    {
        return;
    }
    Engine::Haptics::Play(type);
    // At 512 records the oldest 256 go in one move, so the shift is paid once per 256 pulses and
    // the vector stays within the room reserved in Start.
    if (_pulses.size() >= PULSE_LIMIT)
    {
        _pulses.erase(_pulses.begin(), _pulses.begin() + PULSE_LIMIT / 2);
    }
    _pulses.push_back({what, type, Engine::Time::Elapsed()});
}

void VibrationController::VibrateGrow()
{
    // The grow pulse ends the cube buzz, even when the pulse itself is muted.
    CubesVibroActive = false;
    Play(GrowOnCubesVibration, "grow");
}

void VibrationController::CubesVibration(bool activate)
{
    if (CubeCollectionVibration)
    {
        CubesVibroActive = activate;
    }
}

void VibrationController::CopterVibration(bool activate, bool forced)
{
    // A start or a forced stop takes effect at once; a plain stop lets the buzz run on for 0.2
    // seconds.
    if (activate || forced)
    {
        CopterVibroActive = activate;
        return;
    }
    // One delayed stop at a time: further stop requests while it is pending start no second
    // coroutine.
    if (!CopterDeactivationStarted)
    {
        CopterDeactivationStarted = true;
        StartCoroutine(DelayedCopterVibroDeactiavation());
    }
}

Engine::Routine VibrationController::DelayedCopterVibroDeactiavation()
{
    co_await Engine::WaitSeconds{0.2f};
    CopterDeactivationStarted = false;
    CopterVibroActive = false;
}

void VibrationController::Start()
{
    _pulses.reserve(PULSE_LIMIT); // the record's whole room: a pulse in play allocates nothing
    CopterTimer = _CopterVibrationFrequency;
}

void VibrationController::Update()
{
    const GameManager* game = GameManager::Instance();
    if (game && game->GameOver)
    {
        return;
    }
    const float dt = Engine::Time::DeltaTime();
    if (CubesVibroActive)
    {
        CubesTimer -= dt;
        // The timer is refilled, not topped up, so a frame gives at most one cube pulse and the
        // overshoot is dropped: with a period of 0.1 and frames of 0.04 seconds, pulses come every
        // third frame, 0.12 seconds apart.
        if (CubesTimer <= 0.0f)
        {
            Play(CubeCollectVibration, "cube");
            CubesTimer = CubesVibrationFrequency;
        }
    }
    if (CopterVibroActive)
    {
        CopterTimer -= dt;
        if (CopterTimer <= 0.0f)
        {
            Play(CopterCollectCubesVibration, "copter");
            CopterTimer = _CopterVibrationFrequency;
        }
    }
}

} // namespace Brindlemoss::Casual::SDK
