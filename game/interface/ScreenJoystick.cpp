#include "game/interface/ScreenJoystick.h"

#include "game/core/GameManager.h"
#include "game/interface/GuiController.h"

namespace Brindlemoss::Casual::SDK
{

void ScreenJoystick::Reflect(Engine::TypeBuilder<ScreenJoystick>& t)
{
    t.Field("HandleRange", &ScreenJoystick::HandleRange)
        .Field("MoveThreshold", &ScreenJoystick::MoveThreshold)
        .Field("DeadZone", &ScreenJoystick::DeadZone)
        .Field("Radius", &ScreenJoystick::Radius);
}

void ScreenJoystick::OnPressed()
{
    GameManager* game = GameManager::Instance();
    GuiController* gui = game ? game->Gui : nullptr;
    if (!gui)
    {
        return;
    }
    if (gui->ReadyToStart)
    {
        gui->StartGame();
    }
    if (gui->LevelPaused)
    {
        game->PauseLevel(false);
    }
}

} // namespace Brindlemoss::Casual::SDK
