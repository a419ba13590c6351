#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Text;
class Image;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

class GuiController;

// The win window's bar towards the accumulated skin. The stored progress already holds its new value when a
// fill starts; the bar only shows the way there: a short wait, then a fill at FillSpeed percent per second,
// and at 100 % a pause before the goal is signalled to the interface controller.
class AccumulationHelper : public Engine::Component
{
    ENGINE_COMPONENT("AccumulationHelper")
public:
    static constexpr float START_DELAY_SECONDS = 0.8f;
    static constexpr float GOAL_DELAY_SECONDS = 0.5f;

    static void Reflect(Engine::TypeBuilder<AccumulationHelper>& t);

    Engine::Handle<GuiController> Gui;
    Engine::Handle<Engine::Text> Percents;
    Engine::Handle<Engine::Image> FillImage;
    float FillSpeed = 9.0f; // percent per second
    float LocalStartProgress = 0.0f;
    float LocalEndProgress = 0.0f;
    bool AccumulationStarted = false;
    bool NeedUnlockSkin = false;
    int LocalSkinIndex = -1;
    float CurrentProgress = 0.0f;

    // Shows the stored progress.
    void InitializePercent();
    // Fills from startProgress to endProgress (percent) for the given skin.
    void StartAccumulation(int startProgress, int endProgress, int skinIndex);

protected:
    void Start() override;
    void Update() override;

private:
    void Show(float percent, int shownPercent);
    Engine::Routine DelayedStartAccumulation();
    Engine::Routine DelayedShowSkinUnlock();
};

} // namespace Brindlemoss::Casual::SDK
