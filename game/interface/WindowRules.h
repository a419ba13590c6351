#pragma once

#include "engine/animation/Animator.h"

namespace Brindlemoss::Casual::SDK
{

// Showing and hiding windows through their animation controllers: a state is played only when it changes
// something. Windows visible when the scene loads (main screen, score, currency bar) rest in "IdleWindow" while
// shown; all others rest in "IdleWindow" while hidden.
enum class WindowRest
{
    Shown,
    Hidden,
};

inline void ShowWindow(Engine::Animator* window, WindowRest rest)
{
    if (!window)
    {
        return;
    }
    const std::string_view state = window->CurrentStateName(0);
    if (state == "ShowWindow" || (rest == WindowRest::Shown && state == "IdleWindow"))
    {
        return;
    }
    window->Play("ShowWindow");
}

inline void HideWindow(Engine::Animator* window, WindowRest rest)
{
    if (!window)
    {
        return;
    }
    const std::string_view state = window->CurrentStateName(0);
    if (state == "HideWindow" || (rest == WindowRest::Hidden && state == "IdleWindow"))
    {
        return;
    }
    window->Play("HideWindow");
}

inline void ShowHideWindow(Engine::Animator* window, bool show, WindowRest rest)
{
    show ? ShowWindow(window, rest) : HideWindow(window, rest);
}

// A group shown "at once": played without looking at its state.
inline void ShowAtOnce(Engine::Animator* window)
{
    if (window)
    {
        window->Play("ShowWindow");
    }
}

inline void PlayFromStart(Engine::Animator* animator, const char* state)
{
    if (animator)
    {
        animator->Play(state, 0, 0.0f);
    }
}

} // namespace Brindlemoss::Casual::SDK
