#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class GameObject;
class InputField;
} // namespace Engine

namespace Brindlemoss::Services
{

// The developer panel (--dev): a cohort override and a jump to a level, each a field and a button. It lives
// across scene changes and writes through the game's own preferences store.
class BRINDLEMOSS_DEV_CANVAS : public Engine::Component
{
    ENGINE_COMPONENT("BRINDLEMOSS_DEV_CANVAS")
public:
    static constexpr const char* COHORT_OVERRIDE_KEY = "HexmoorKit_Cohort";
    static constexpr const char* LEVEL_KEY = "clevel";

    Engine::Handle<Engine::InputField> _cohort;
    Engine::Handle<Engine::InputField> _level;
    // The panel's body, opened and closed by its tab.
    Engine::Handle<Engine::GameObject> _panel;

    static void Reflect(Engine::TypeBuilder<BRINDLEMOSS_DEV_CANVAS>& t);

    void ApplyCohort_GUIAction();
    void ApplyLevel_GUIAction();
    void TogglePanel_GUIAction();

protected:
    void Start() override;
};

} // namespace Brindlemoss::Services
