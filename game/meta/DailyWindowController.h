#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include "game/meta/DailyRewardEntity.h"

#include <string>
#include <vector>

namespace Engine
{
class Animator;
class Text;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

class DailyDayController;

// The daily-rewards window: the calendar's days, the claim buttons while a reward is due (plain and x3 for a
// video, or one button on a skin day) and otherwise a countdown to the next one.
class DailyWindowController : public Engine::Component
{
    ENGINE_COMPONENT("DailyWindowController")
public:
    static constexpr const char* COUNTDOWN_FORMAT = "NEW IN {0}";

    std::vector<Engine::Handle<DailyDayController>> Days;
    Engine::Handle<Engine::GameObject> ButtonsGroup;
    Engine::Handle<Engine::GameObject> OneButtonGroup;
    Engine::Handle<Engine::GameObject> CounterGroup;
    Engine::Handle<Engine::Text> Counter;
    // The "no video right now" notice of the x3 button.
    Engine::Handle<Engine::Animator> NoAdsAvailable;
    // What the x3 button pays, written on it ("x3: 300").
    Engine::Handle<Engine::Text> MultipliedRewardText;
    std::vector<DailyRewardEntity> LocalRewards;
    bool TimerStarted = false;
    float TimeLeft = 0.0f;

    static void Reflect(Engine::TypeBuilder<DailyWindowController>& t);

    // Takes the calendar; a calendar that is empty or longer than the window's days is reported and unusable.
    void InitializeDailies(const std::vector<DailyRewardEntity>& rewards);

    bool CalendarUsable() const { return _calendarUsable; }

    void ReinitilizeWindow();
    void GetReward(bool multiplied);

    void StartStopTimer(bool start) { TimerStarted = start; }

    // "NEW IN 5:03:09" (the table's "new_in" format, COUNTDOWN_FORMAT without one): hours without a leading
    // zero, minutes and seconds with two digits.
    static std::string CountdownText(float secondsLeft);

protected:
    void Update() override;

private:
    void GetReward_Binding() { GetReward(false); }

    void GetRewardMultiplied_Binding() { GetReward(true); }

    bool _calendarUsable = false;
};

} // namespace Brindlemoss::Casual::SDK
