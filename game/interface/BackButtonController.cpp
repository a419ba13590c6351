#include "game/interface/BackButtonController.h"

#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

#include "game/core/GameManager.h"
#include "game/interface/GuiController.h"
#include "game/services/BrindlemossLocalization.h"

#include <functional>

namespace Brindlemoss::Casual::SDK
{

namespace
{

// A close button is one bound to a handler named Close...: the windows' own way out.
Engine::Button* CloseButtonIn(Engine::GameObject& window)
{
    Engine::Button* found = nullptr;
    // Depth first, parent before children, so the first match in hierarchy order wins; once found
    // is set the remaining calls return at once. An inactive object ends the search of its whole
    // branch.
    std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
        if (found || !o.ActiveInHierarchy())
        {
            return;
        }
        if (auto* button = o.GetComponent<Engine::Button>(); button && button->Interactable)
        {
            for (const Engine::EventBinding& binding : button->OnClick)
            {
                // Searching backwards from position 0 tests only the start of the name:
                // "CloseSettings" matches, "OnClose" does not.
                if (binding.Method.rfind("Close", 0) == 0)
                {
                    found = button;
                    return;
                }
            }
        }
        for (size_t i = 0; i < o.ChildCount(); ++i)
        {
            walk(o.Child(i));
        }
    };
    walk(window);
    return found;
}

} // namespace

void BackButtonController::Reflect(Engine::TypeBuilder<BackButtonController>& t)
{
    t.Field("QuitWindow", &BackButtonController::QuitWindow)
        .Field("QuitTitle", &BackButtonController::QuitTitle)
        .Field("QuitLabel", &BackButtonController::QuitLabel);
    t.Event("ResumeClick", &BackButtonController::ResumeClick_GUIAction);
    t.Event("QuitClick", &BackButtonController::QuitClick_GUIAction);
}

void BackButtonController::Update()
{
    if (GetRuntime().GetInput().BackPressedThisFrame())
    {
        Back();
    }
}

void BackButtonController::Back()
{
    if (_open)
    {
        CloseQuestion();
        return;
    }
    GameManager* game = GameManager::Instance();
    // In a level: one being played, or one waiting paused for its tap to continue (a revived level at its
    // checkpoint, which has not started again yet).
    const bool midLevel = game && (!game->GameOver || (game->Gui && game->Gui->LevelPaused));
    if (!midLevel && CloseTopWindow())
    {
        return;
    }
    OpenQuestion(midLevel);
}

void BackButtonController::OpenQuestion(bool midLevel)
{
    GameManager* game = GameManager::Instance();
    if (midLevel && game)
    {
        game->PauseLevel(true);
        // The question is the pause's only face: its hint would show through the dim and do nothing.
        if (game->Gui)
        {
            game->Gui->ShowHideUnpauseHelper(false);
        }
    }
    const auto localized = [](const char* key, const char* english) {
        const auto text = Services::BrindlemossLocalization::GetLocalizationText(key);
        return text ? *text : std::string(english);
    };
    if (Engine::Text* title = QuitTitle.Get())
    {
        title->SetText(midLevel ? localized(PAUSED_KEY, "Paused") : localized(QUIT_QUESTION_KEY, "Quit the game?"));
    }
    if (Engine::Text* label = QuitLabel.Get())
    {
        label->SetText(midLevel ? localized(QUIT_TO_HOME_KEY, "Quit to home")
                                : localized(QUIT_GAME_KEY, "Quit the game"));
    }
    if (Engine::Animator* window = QuitWindow.Get())
    {
        window->Play(GuiController::SHOW_WINDOW_STATE);
    }
    _open = true;
    _midLevel = midLevel;
}

void BackButtonController::CloseQuestion()
{
    if (Engine::Animator* window = QuitWindow.Get())
    {
        window->Play(GuiController::HIDE_WINDOW_STATE);
    }
    // Closed by another back press: the level stays paused and waits for a tap, with its hint.
    GameManager* game = GameManager::Instance();
    if (_open && _midLevel && game && game->Gui && game->Gui->LevelPaused)
    {
        game->Gui->ShowHideUnpauseHelper(true);
    }
    _open = false;
    _midLevel = false;
}

bool BackButtonController::CloseTopWindow()
{
    GameManager* game = GameManager::Instance();
    GuiController* gui = game ? game->Gui.Get() : nullptr;
    const Engine::Canvas* canvas = Engine::Canvas::CanvasOf(GetGameObject());
    // Windows are looked for among the direct children of this object's canvas. Without a canvas
    // there are none, and Back goes on to the question.
    if (!canvas)
    {
        return false;
    }
    Engine::GameObject& root = const_cast<Engine::GameObject&>(canvas->GetGameObject());
    // Later children are drawn over earlier ones: the top window is the last one shown.
    for (size_t i = root.ChildCount(); i-- > 0;)
    {
        Engine::GameObject& child = root.Child(i);
        auto* animator = child.GetComponent<Engine::Animator>();
        if (!animator || animator == QuitWindow.Get() || !child.ActiveInHierarchy() ||
            !animator->IsInState(GuiController::SHOW_WINDOW_STATE))
        {
            continue;
        }
        // The main screen, the score and the currency bar can be in the show state too, but they
        // are not windows to close. Without this test one of them could be taken for the top
        // window and end the search.
        if (gui && (animator == gui->MainScreenAnimator.Get() || animator == gui->ScoreAnimator.Get() ||
                    animator == gui->CurrencyAnimator.Get()))
        {
            continue;
        }
        if (Engine::Button* close = CloseButtonIn(child))
        {
            close->Click();
            return true;
        }
        // The window on top has no way out but its own buttons (a result window): the question instead.
        return false;
    }
    return false;
}

void BackButtonController::ResumeClick_GUIAction()
{
    const bool midLevel = _open && _midLevel;
    _midLevel = false;
    CloseQuestion();
    // One tap on Resume is the tap that goes on.
    GameManager* game = GameManager::Instance();
    if (midLevel && game && game->Gui && game->Gui->LevelPaused)
    {
        game->PauseLevel(false);
    }
}

void BackButtonController::QuitClick_GUIAction()
{
    const bool midLevel = _open && _midLevel;
    _midLevel = false;
    CloseQuestion();
    GameManager* game = GameManager::Instance();
    if (midLevel && game && game->Gui)
    {
        game->Gui->QuitLevelToHome();
        return;
    }
    Engine::Application::Quit();
}

} // namespace Brindlemoss::Casual::SDK
