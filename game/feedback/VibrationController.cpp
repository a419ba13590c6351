#include "game/feedback/VibrationController.h"

#include "engine/scene/Time.h"
#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{
constexpr size_t PULSE_LIMIT = 512;
}

void VibrationController::Reflect(Engine::TypeBuilder<VibrationController>& t)
{
    t.Field("CubesVibrationFrequency", &VibrationController::CubesVibrationFrequency);
}

void VibrationController::Play(const char* kind)
{
    const GameManager* game = GameManager::Instance();
    if (game && game->VibrationMuted)
    {
        return;
    }
    if (_pulses.size() >= PULSE_LIMIT)
    {
        _pulses.erase(_pulses.begin(), _pulses.begin() + PULSE_LIMIT / 2);
    }
    _pulses.push_back({kind, Engine::Time::Elapsed()});
}

void VibrationController::CubesVibration(bool activate)
{
    _cubes = activate;
}

void VibrationController::CopterVibration(bool activate, bool /*forced*/)
{
    _copter = activate;
}

void VibrationController::VibrateFailure()
{
    Play("failure");
}

void VibrationController::VibrateCollect()
{
    Play("collect");
}

void VibrationController::VibrateGrow()
{
    Play("grow");
}

void VibrationController::VibrateDestructibleHit()
{
    Play("destructible");
}

void VibrationController::VibrateLevelEnd()
{
    Play("level_end");
}

void VibrationController::VibrateWinLose(bool win)
{
    Play(win ? "win" : "lose");
}

} // namespace Brindlemoss::Casual::SDK
