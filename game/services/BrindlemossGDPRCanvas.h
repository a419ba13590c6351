#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
class Button;
class GameObject;
} // namespace Engine

namespace Brindlemoss::Services
{

// The consent screen: a tick box that must be ticked before OK can be pressed, the OK button, and the
// privacy link. OK hides the screen, accepts consent and lets the bootstrap go on.
class BrindlemossGDPRCanvas : public Engine::Component
{
    ENGINE_COMPONENT("BrindlemossGDPRCanvas")
public:
    Engine::Handle<Engine::Animator> _animator;
    Engine::Handle<Engine::GameObject> _acceptedState;
    Engine::Handle<Engine::Button> _acceptBtn;
    Engine::Handle<Engine::GameObject> _acceptInactiveImg;
    Engine::Handle<Engine::Button> _okBtn;
    Engine::Handle<Engine::GameObject> _okInactiveImg;

    static void Reflect(Engine::TypeBuilder<BrindlemossGDPRCanvas>& t);

    void ShowHide(bool show);
    void AcceptClick_GUIAction();
    void Accept(bool accept);
    void OKClick_GUIAction();
    void OpenUrl_GUIAction();

    bool IsAccepted() const { return _isAccepted; }

private:
    bool _isAccepted = false;
};

} // namespace Brindlemoss::Services
