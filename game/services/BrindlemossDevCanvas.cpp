/*
 * Turns text typed into two input fields into preference values that are flushed to disk straight
 * away. Reflect registers the three handles and the three button actions by name, and Start keeps
 * the panel's object alive across scene loads. Each apply action checks its text first and returns
 * before touching the store when the text is no good.
 */
#include "game/services/BrindlemossDevCanvas.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/InputField.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace Brindlemoss::Services
{

namespace
{

std::string TextOf(const Engine::Handle<Engine::InputField>& field)
{
    // A handle with no live field reads as empty text, which both apply actions refuse, so an
    // unwired field cannot write anything.
    const Engine::InputField* f = field.Get();
    return f ? f->GetText() : std::string();
}

} // namespace

void BRINDLEMOSS_DEV_CANVAS::Reflect(Engine::TypeBuilder<BRINDLEMOSS_DEV_CANVAS>& t)
{
    t.Field("_cohort", &BRINDLEMOSS_DEV_CANVAS::_cohort)
        .Field("_level", &BRINDLEMOSS_DEV_CANVAS::_level)
        .Field("_panel", &BRINDLEMOSS_DEV_CANVAS::_panel);
    t.Event("ApplyCohort_GUIAction", &BRINDLEMOSS_DEV_CANVAS::ApplyCohort_GUIAction);
    t.Event("ApplyLevel_GUIAction", &BRINDLEMOSS_DEV_CANVAS::ApplyLevel_GUIAction);
    t.Event("TogglePanel_GUIAction", &BRINDLEMOSS_DEV_CANVAS::TogglePanel_GUIAction);
}

void BRINDLEMOSS_DEV_CANVAS::Start()
{
    GetRuntime().DontDestroyOnLoad(&GetGameObject());
}

void BRINDLEMOSS_DEV_CANVAS::ApplyCohort_GUIAction()
{
    const std::string cohort = TextOf(_cohort);
    if (cohort.empty())
    {
        Engine::Log::Error("Invalid cohort name");
        return;
    }
    // Saved to disk at once: the one place that waits for the store's writer.
    Engine::PreferencesStore& prefs = Engine::PreferencesStore::Current();
    prefs.SetString(COHORT_OVERRIDE_KEY, cohort);
    if (!prefs.Flush())
    {
        std::fprintf(stderr, "the preferences could not be saved\n");
        Engine::Log::Error("Invalid new cohort");
    }
}

void BRINDLEMOSS_DEV_CANVAS::ApplyLevel_GUIAction()
{
    const std::string text = TextOf(_level);
    if (text.empty())
    {
        Engine::Log::Error("Invalid new level index");
        return;
    }
    int level = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, level);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 with at
    // left on the a, and is refused. "+5" and a leading space fail outright, and a number too big
    // for int sets ec.
    if (ec != std::errc() || at != end)
    {
        std::fprintf(stderr, "'%s' is not a whole number\n", text.c_str());
        Engine::Log::Error("Invalid new level index");
        return;
    }
    // "0" and "-3" parse cleanly and are stopped here, so a level stored from this panel is at
    // least 1.
    if (level <= 0)
    {
        Engine::Log::Error("Invalid new level index");
        return;
    }
    Engine::PreferencesStore& prefs = Engine::PreferencesStore::Current();
    prefs.SetInt(LEVEL_KEY, level);
    if (!prefs.Flush())
    {
        std::fprintf(stderr, "the preferences could not be saved\n");
        Engine::Log::Error("Invalid new level index");
    }
}

void BRINDLEMOSS_DEV_CANVAS::TogglePanel_GUIAction()
{
    if (Engine::GameObject* panel = _panel.Get())
    {
        panel->SetActive(!panel->ActiveSelf());
    }
}

} // namespace Brindlemoss::Services
