#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// The chest at the end of a bonus level: the chest finish opens it, it bursts, and one second later it pays the
// chest reward in coins. Its object is also the point where the chest effects play.
//
// There are no skinned meshes here: the fill that a blend shape shows on the body and the lid is FillWeight(),
// a value in [minBlendshapeValue, maxBlendshapeValue] that the renderer reads.
class ChestComponent : public Engine::Component
{
    ENGINE_COMPONENT("ChestComponent")
public:
    static constexpr const char* OPEN_STATE = "ChestOpen";
    static constexpr float REWARD_DELAY_SECONDS = 1.0f;
    static constexpr float REWARD_COIN_STEP_SECONDS = 0.05f;

    static void Reflect(Engine::TypeBuilder<ChestComponent>& t);

    // The burst, activated when the chest opens; its transform is also the chest's entry point.
    Engine::Handle<Engine::GameObject> particles;
    Engine::Handle<Engine::Animator> chestCapAnimator;
    // Body and lid, the objects whose fill FillWeight() describes.
    Engine::Handle<Engine::GameObject> chest;
    Engine::Handle<Engine::GameObject> chestCap;
    float minBlendshapeValue = 0.0f;
    float maxBlendshapeValue = 100.0f;
    bool opened = false;
    // The cubes the chest was last set up for (the level's target, then the ball's count at the gate).
    int Capacity = 0;

    void Initialize(int capacity);
    void OpenChest();

    Engine::GameObject* GetPointForFinishFx() { return &GetGameObject(); }

    // Blend-shape weight of the body and the lid: full until the chest opens, then minBlendshapeValue.
    float FillWeight() const { return _fillWeight; }

protected:
    void Awake() override;

private:
    Engine::Routine OpenChestRoutine(float delay);

    float _fillWeight = 100.0f;
};

} // namespace Brindlemoss::Casual::Ball
