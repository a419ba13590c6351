#pragma once

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace Brindlemoss::Casual::SDK
{

// Answers the desktop's Escape key and the phone's back button the way a player expects. Mid-level (a level being
// played, or paused waiting for its tap, as a revived level at its checkpoint is) it pauses the level and asks
// whether to quit; elsewhere it closes the window on top through that window's own close button,
// as a tap would; with nothing to close it asks whether to quit. Pressed while the question is up, it closes
// the question; a paused level then waits for a tap, as after any pause.
//
// Mid-level the question's title says "Paused" and its second button "Quit to home", which leaves the level for
// the main screen; elsewhere they say "Quit the game?" and "Quit the game", which ends the program. Resume goes
// straight back to the level. While the question is up it is all that shows of the pause: the tap-to-continue hint
// waits under it until the question closes some other way than Resume.
//
// Scene fields: "QuitWindow" (the question's animator, with "ShowWindow" and "HideWindow"), "QuitTitle" (its
// title), "QuitLabel" (the label of the quit button). Buttons bind "ResumeClick" and "QuitClick".
class BackButtonController : public Engine::Component
{
    ENGINE_COMPONENT("BackButtonController")
public:
    static constexpr const char* PAUSED_KEY = "paused";
    static constexpr const char* QUIT_QUESTION_KEY = "quit_question";
    static constexpr const char* QUIT_TO_HOME_KEY = "quit_to_home";
    static constexpr const char* QUIT_GAME_KEY = "quit_game";

    static void Reflect(Engine::TypeBuilder<BackButtonController>& t);

    Engine::Handle<Engine::Animator> QuitWindow;
    Engine::Handle<Engine::Text> QuitTitle;
    Engine::Handle<Engine::Text> QuitLabel;

    // The question is up: the level's touch control leaves presses to it.
    bool QuestionOpen() const { return _open; }

    // The question was asked over a level being played (its quit button then goes home).
    bool AskedMidLevel() const { return _open && _midLevel; }

    // What Escape or back does now; the frame's press calls it once.
    void Back();
    void ResumeClick_GUIAction();
    void QuitClick_GUIAction();

protected:
    void Update() override;

private:
    void OpenQuestion(bool midLevel);
    void CloseQuestion();
    // Presses the close button of the topmost open window; false when no open window has one.
    bool CloseTopWindow();

    bool _open = false;
    bool _midLevel = false;
};

} // namespace Brindlemoss::Casual::SDK
