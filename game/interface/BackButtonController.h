#pragma once

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace Brindlemoss::Casual::SDK
{

// Answers the desktop's Escape key and the phone's back button the way a player expects. Mid-level it pauses the
// level and asks whether to quit; elsewhere it closes the window on top through that window's own close button,
// as a tap would; with nothing to close it asks whether to quit. Pressed while the question is up, it closes
// the question; a paused level then waits for a tap, as after any pause.
//
// Scene fields: "QuitWindow" (the question's animator, with "ShowWindow" and "HideWindow"), "QuitTitle" (its
// title). Buttons bind "ResumeClick" and "QuitClick".
class BackButtonController : public Engine::Component
{
    ENGINE_COMPONENT("BackButtonController")
public:
    static constexpr const char* PAUSED_KEY = "paused";
    static constexpr const char* QUIT_QUESTION_KEY = "quit_question";

    static void Reflect(Engine::TypeBuilder<BackButtonController>& t);

    Engine::Handle<Engine::Animator> QuitWindow;
    Engine::Handle<Engine::Text> QuitTitle;

    // The question is up: the level's touch control leaves presses to it.
    bool QuestionOpen() const { return _open; }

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
};

} // namespace Brindlemoss::Casual::SDK
