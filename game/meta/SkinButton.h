#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"

#include "game/core/GameTypes.h"

namespace Engine
{
class Animator;
class Button;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

struct Skin;
class CustomizeWindowController;

// One skin's button in the customize window: worn, owned or locked, with the selector light the random
// purchase runs over. Tapping an owned skin wears it.
class SkinButton : public Engine::Component
{
    ENGINE_COMPONENT("SkinButton")
public:
    static constexpr const char* BLINK_STATE = "SkinSelectorBlink";
    static constexpr const char* TRIPPLE_BLINK_STATE = "SkinSelectorTrippleBlink";

    static void Reflect(Engine::TypeBuilder<SkinButton>& t);

    int SkinIndex = 10;
    bool EliteSkin = false;
    Engine::Handle<Engine::GameObject> SelectedBG;
    Engine::Handle<Engine::GameObject> NotSelectedBG;
    Engine::Handle<Engine::GameObject> LockedBG;
    Engine::Handle<Engine::GameObject> LockedIcon;
    Engine::Handle<Engine::GameObject> UnlockedIcon;
    Engine::Handle<Engine::Animator> SelectorAnimator;
    SkinUniqueness Uniqueness = SkinUniqueness::Common;
    Engine::Handle<CustomizeWindowController> CustomizeController;

    void InitializeSkin(CustomizeWindowController& controller);
    // Takes the catalogue record's class and icons.
    void Setup(const Skin& skin);
    void UpdateSelection();
    void OnSkinButtonPressed();
    void Blink();
    void TrippleBlink();
    // The end of the selector's final blink: the purchase is shown as done and the skin is worn.
    void UnlockSkin();

    // The window's page this skin lies on, never the "page on display" marker: skins 10 to 19 are page 0,
    // 20 to 29 page 1, and so on; indices below 10 share page 0.
    int GetPageNumber() const;

    int GetIndex() const { return SkinIndex; }

    SkinUniqueness GetUniqueness() const { return Uniqueness; }

    bool IsEliteSkin() const { return EliteSkin; }

    bool IsUniqueSkin() const { return Uniqueness != SkinUniqueness::Common; }

    bool IsSkinUnlocked() const;
    bool IsSelected() const;
};

// On the selector light's object under a skin button: the final blink's animation event ends the purchase.
class SkinRandomSelectorAnimHandler : public Engine::Component
{
    ENGINE_COMPONENT("SkinRandomSelectorAnimHandler")
public:
    static void Reflect(Engine::TypeBuilder<SkinRandomSelectorAnimHandler>& t)
    {
        t.Event("UnlockSkin", &SkinRandomSelectorAnimHandler::UnlockSkin);
    }

    void UnlockSkin();
};

} // namespace Brindlemoss::Casual::SDK
