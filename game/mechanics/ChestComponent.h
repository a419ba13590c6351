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
// a value in [minBlendshapeValue, maxBlendshapeValue], drawn as the body (and the lid on it) swelling. Set up for
// the finish, the chest fills from empty as the ball's cubes are carried in, and empties when it opens.
class ChestComponent : public Engine::Component
{
    ENGINE_COMPONENT("ChestComponent")
public:
    static constexpr const char* OPEN_STATE = "ChestOpen";
    static constexpr float REWARD_DELAY_SECONDS = 1.0f;
    static constexpr float REWARD_COIN_STEP_SECONDS = 0.05f;
    // How long the cubes take to go in: the ball's carry into the chest, at speed multiplier 1.
    static constexpr float FILL_SECONDS = 1.0f;
    // How much wider and taller the full chest is than the empty one.
    static constexpr float FULL_SWELL_WIDTH = 0.14f;
    static constexpr float FULL_SWELL_HEIGHT = 0.22f;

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

    // Blend-shape weight of the body and the lid: empty as the level shows it, filling up once the finish sets the
    // chest up, then minBlendshapeValue again from the opening.
    float FillWeight() const { return _fillWeight; }

    bool Filling() const { return _filling; }

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Routine OpenChestRoutine(float delay);

    void DrawFill();

    float _fillWeight = 100.0f;
    bool _filling = false;
    Engine::Vec3 _bodyScale{1.0f};
};

} // namespace Brindlemoss::Casual::Ball
