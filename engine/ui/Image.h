#pragma once

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <utility>

namespace Engine
{

// How much of an image shows: None draws it whole; the others make it a filled image that shows fillAmount of
// it, growing from the origin edge (Horizontal, Vertical) or sweeping round from the origin side (Radial360).
enum class ImageFillMethod
{
    None,
    Horizontal,
    Vertical,
    Radial360,
};

// The edge (or, for Radial360, the side) a fill starts from. Default is the method's first one: Left for
// Horizontal, Bottom for Vertical and Radial360.
enum class ImageFillOrigin
{
    Default,
    Left,
    Right,
    Bottom,
    Top,
};

// A sprite (or, without one, a plain rectangle) in its object's rectangle, tinted by its colour.
//
// Scene fields: "sprite" [""] (a name the renderer resolves), "color" [white], "fillMethod" ["None";
// Horizontal, Vertical, Radial360], "fillAmount" [1], "fillOrigin" ["Default"; Left, Right, Bottom, Top],
// "fillClockwise" [true] (Radial360), "preserveAspect" [false], "raycastTarget" [true].
class Image : public Graphic
{
    ENGINE_COMPONENT("Image")
public:
    Image();

    static void Reflect(TypeBuilder<Image>& type);

    std::string Sprite;
    ImageFillMethod FillMethod = ImageFillMethod::None;
    ImageFillOrigin FillOrigin = ImageFillOrigin::Default;
    bool FillClockwise = true;
    bool PreserveAspect = false;

    // Fraction shown, in [0, 1].
    float FillAmount() const { return _fillAmount; }

    // Clamps to [0, 1].
    void SetFillAmount(float amount);

    // A filled image shows only FillAmount of itself.
    bool IsFilled() const { return FillMethod != ImageFillMethod::None; }

    // The origin the renderer uses: FillOrigin, or the method's default when it is Default or does not fit the
    // method (Top for a Horizontal fill).
    ImageFillOrigin EffectiveFillOrigin() const;

private:
    float _fillAmount = 1.0f;
};

} // namespace Engine

template <>
struct Engine::EnumNames<Engine::ImageFillMethod>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::ImageFillMethod> Values[] = {
        {"None", Engine::ImageFillMethod::None},
        {"Horizontal", Engine::ImageFillMethod::Horizontal},
        {"Vertical", Engine::ImageFillMethod::Vertical},
        {"Radial360", Engine::ImageFillMethod::Radial360}};
};

template <>
struct Engine::EnumNames<Engine::ImageFillOrigin>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::ImageFillOrigin> Values[] = {
        {"Default", Engine::ImageFillOrigin::Default},
        {"Left", Engine::ImageFillOrigin::Left},
        {"Right", Engine::ImageFillOrigin::Right},
        {"Bottom", Engine::ImageFillOrigin::Bottom},
        {"Top", Engine::ImageFillOrigin::Top}};
};
