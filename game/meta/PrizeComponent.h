#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Engine
{
class Animator;
class Button;
class Image;
class Text;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

// One closed box of the prize machine: a tap spends a key and opens it on coins or a skin.
class PrizeComponent : public Engine::Component
{
    ENGINE_COMPONENT("PrizeComponent")
public:
    Engine::Handle<Engine::Image> SkinIcon;
    Engine::Handle<Engine::GameObject> SkinIconObject;
    Engine::Handle<Engine::GameObject> Coins;
    Engine::Handle<Engine::Text> CoinsCountText;
    Engine::Handle<Engine::Button> Button;
    Engine::Handle<Engine::Animator> Animator;

    static void Reflect(Engine::TypeBuilder<PrizeComponent>& t);

    void ClickToPrize_GUIAction();
    // Closed again: pressable, nothing shown inside.
    void SetDefault();
    void ShowCoins(int coins);
    void ShowSkin(const std::string& icon);

    bool IsOpened() const { return _opened; }

protected:
    // The boxes' panel comes back after the video panel: an opened box shows its prize again, not its lid.
    void OnEnable() override;

private:
    bool _opened = false;
};

} // namespace Brindlemoss::Casual::SDK
