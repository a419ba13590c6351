/*
 * Runs the consent screen: a tick that goes on and off, an OK button that follows it, and the show
 * and hide animations. Showing the screen returns it to the unticked state, each click on the tick
 * flips one flag and redraws the widgets from it, and OK hides the screen, accepts the consent and
 * then tells the bootstrap. The flag lives here, while the consent itself is kept by
 * BrindlemossGDPR.
 */
#include "game/services/BrindlemossGDPRCanvas.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

#include "game/services/BrindlemossGDPR.h"
#include "game/services/ServicesInitializer.h"

namespace Brindlemoss::Services
{

namespace
{

// A handle that resolves to nothing is skipped, so a missing image does not stop the rest of the
// screen from updating.
void Show(const Engine::Handle<Engine::GameObject>& object, bool shown)
{
    if (Engine::GameObject* o = object.Get())
    {
        o->SetActive(shown);
    }
}

} // namespace

void BrindlemossGDPRCanvas::Reflect(Engine::TypeBuilder<BrindlemossGDPRCanvas>& t)
{
    t.Field("_animator", &BrindlemossGDPRCanvas::_animator)
        .Field("_acceptedState", &BrindlemossGDPRCanvas::_acceptedState)
        .Field("_acceptBtn", &BrindlemossGDPRCanvas::_acceptBtn)
        .Field("_acceptInactiveImg", &BrindlemossGDPRCanvas::_acceptInactiveImg)
        .Field("_okBtn", &BrindlemossGDPRCanvas::_okBtn)
        .Field("_okInactiveImg", &BrindlemossGDPRCanvas::_okInactiveImg);
    t.Event("AcceptClick_GUIAction", &BrindlemossGDPRCanvas::AcceptClick_GUIAction);
    t.Event("OKClick_GUIAction", &BrindlemossGDPRCanvas::OKClick_GUIAction);
    t.Event("OpenUrl_GUIAction", &BrindlemossGDPRCanvas::OpenUrl_GUIAction);
}

void BrindlemossGDPRCanvas::ShowHide(bool show)
{
    Engine::Animator* animator = _animator.Get();
    if (show)
    {
        _isAccepted = false;
        Show(_acceptInactiveImg, false);
        Show(_okInactiveImg, true);
        Show(_acceptedState, false);
        if (Engine::Button* accept = _acceptBtn.Get())
        {
            accept->Interactable = true;
        }
        if (Engine::Button* ok = _okBtn.Get())
        {
            ok->Interactable = false;
        }
        // Played only from the hidden or idle state, so a repeated call resets the tick without
        // restarting the animation.
        if (animator && (animator->IsInState("HideWindow") || animator->IsInState("IdleWindow")))
        {
            animator->Play("ShowWindow", 0, 0.0f);
        }
        return;
    }
    if (animator && animator->IsInState("ShowWindow"))
    {
        animator->Play("HideWindow", 0, 0.0f);
    }
}

void BrindlemossGDPRCanvas::AcceptClick_GUIAction()
{
    _isAccepted = !_isAccepted;
    Accept(_isAccepted);
}

// Redraws the widgets for the given state but leaves _isAccepted alone; the caller keeps the flag
// in step.
void BrindlemossGDPRCanvas::Accept(bool accept)
{
    Show(_acceptInactiveImg, accept);
    Show(_okInactiveImg, !accept);
    Show(_acceptedState, accept);
    if (Engine::Button* ok = _okBtn.Get())
    {
        ok->Interactable = accept;
    }
}

// OK is switched off first, so a second press during the hide animation finds it disabled. Consent
// is accepted before the bootstrap is told, because GDPRAccepted may start the services at once.
void BrindlemossGDPRCanvas::OKClick_GUIAction()
{
    if (Engine::Button* ok = _okBtn.Get())
    {
        ok->Interactable = false;
    }
    ShowHide(false);
    BrindlemossGDPR::AcceptConsent();
    if (ServicesInitializer::InstanceExist())
    {
        ServicesInitializer::Instance()->GDPRAccepted();
    }
}

void BrindlemossGDPRCanvas::OpenUrl_GUIAction()
{
    BrindlemossGDPR::OpenPrivacyUrl();
}

} // namespace Brindlemoss::Services
