/*
 * Turns a press on the steering area into a level start or a resume, once it is clear that nothing
 * else owns the press. The checks run from the open question to interface buttons and only then to
 * the game's state, so a press that belongs elsewhere changes nothing. Without a manager or its
 * Gui the press is ignored.
 */
#include "game/interface/ScreenJoystick.h"

#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

#include "game/core/GameManager.h"
#include "game/interface/BackButtonController.h"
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
    GuiController* gui = game ? game->Gui.Get() : nullptr;
    if (!gui)
    {
        return;
    }
    // While Escape's question is up, presses are its own.
    if (const auto* back = GetGameObject().GetComponent<BackButtonController>(); back && back->QuestionOpen())
    {
        return;
    }
    // A press on a button of the interface belongs to the button, not to the level.
    const Engine::Input& input = GetRuntime().GetInput();
    // With no touch reported there is no position to test, so the press counts as meant for the
    // level.
    if (input.TouchCount() > 0)
    {
        Engine::GameObject* hit = Engine::EventSystem::Raycast(GetRuntime(), input.GetTouch(0).Position);
        if (Engine::GameObject* receiver = Engine::EventSystem::ReceiverFor(hit);
            receiver && receiver->GetComponent<Engine::Button>())
        {
            return;
        }
    }
    if (gui->ReadyToStart)
    {
        gui->StartGame();
    }
    // Tested separately from the start above, so one press can do both if the level is still
    // marked as paused after StartGame.
    if (gui->LevelPaused)
    {
        game->PauseLevel(false);
    }
}

} // namespace Brindlemoss::Casual::SDK
