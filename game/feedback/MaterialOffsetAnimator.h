#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class MeshRenderer;
}

namespace Brindlemoss::Casual::SDK
{

enum class OffsetAxis
{
    X = 0,
    Y = 1,
};

// Scrolls one material's main texture of its object along an axis (belts, water): the offset is the time since the
// game started times Speed, absolute rather than accumulated.
class MaterialOffsetAnimator : public Engine::Component
{
    ENGINE_COMPONENT("MaterialOffsetAnimator")
public:
    static void Reflect(Engine::TypeBuilder<MaterialOffsetAnimator>& t);

    OffsetAxis Axis = OffsetAxis::X;
    float Speed = -0.1f; // texture units per second
    int MaterialIndex = 0;
    Engine::Handle<Engine::MeshRenderer> MaterialReference;
    float Offset = 0.0f;
    bool Paused = false;

    void PauseAnim(bool pause) { Paused = pause; }

protected:
    void Start() override;
    void Update() override;
};

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Brindlemoss::Casual::SDK::OffsetAxis>
{
    using E = Brindlemoss::Casual::SDK::OffsetAxis;
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, E> Values[] = {{"X", E::X}, {"Y", E::Y}};
};
