#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include "game/meta/DailyRewardEntity.h"

namespace Engine
{
class CanvasGroup;
class Image;
class Text;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

// One day of the daily window: its background (the day to claim stands out), its coins, or its skin on days
// that still give one; days already claimed fade.
class DailyDayController : public Engine::Component
{
    ENGINE_COMPONENT("DailyDayController")
public:
    static constexpr float PASSED_DAY_ALPHA = 0.7f;

    int DayNumber = 1; // 1-based, set in the scene
    Engine::Handle<Engine::GameObject> ActiveDayBG;
    Engine::Handle<Engine::GameObject> NotActiveDayBG;
    Engine::Handle<Engine::Text> CoinsReward;
    // The day's caption (optional), "Day {0}" in the player's language.
    Engine::Handle<Engine::Text> DayLabel;
    Engine::Handle<Engine::GameObject> CoinsGroup;
    Engine::Handle<Engine::GameObject> CarGroup;
    // The skin's picture inside CarGroup (optional): it shows the skin the day gives.
    Engine::Handle<Engine::Image> SkinIcon;
    Engine::Handle<Engine::CanvasGroup> Canvas;

    static void Reflect(Engine::TypeBuilder<DailyDayController>& t);

    void InitializeDay(const DailyRewardEntity& daySettings);

protected:
    void Start() override;

private:
    Engine::CanvasGroup* Group();
};

} // namespace Brindlemoss::Casual::SDK
