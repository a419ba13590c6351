#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class Runtime;

// How a root canvas scales its reference layout to the screen: blend the width's and the height's scale
// (matchWidthOrHeight), or take the smaller of the two so the whole reference rectangle shows on any screen
// and extra room only adds space around it (Expand), or the larger so it fills the screen (Shrink).
enum class ScreenMatchMode
{
    MatchWidthOrHeight,
    Expand,
    Shrink,
};

// The root of a UI tree: its rectangle is the whole screen, measured in reference pixels scaled the way a
// canvas scaler that matches width or height does it. The scale factor (screen pixels per reference pixel) is
// 2^lerp(log2(screenWidth / referenceWidth), log2(screenHeight / referenceHeight), matchWidthOrHeight), so a
// 540×960 layout fits a 1080×1920 phone at 2 and keeps its proportions on any other shape.
// A Canvas below another Canvas is laid out as an ordinary object of the outer tree and its sortingOrder is not
// used; only root canvases order the trees among themselves.
//
// Scene fields: "referenceResolution" [540, 960], "screenMatchMode" ["MatchWidthOrHeight"; Expand, Shrink],
// "matchWidthOrHeight" [0.5] (0 follows the width, 1 the height), "sortingOrder" [0] (higher canvases are drawn,
// and hit, on top).
class Canvas : public Component
{
    ENGINE_COMPONENT("Canvas")
public:
    static void Reflect(TypeBuilder<Canvas>& type);

    Vec2 ReferenceResolution() const { return _referenceResolution; }

    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }

    int SortingOrder() const { return _sortingOrder; }

    void SetReferenceResolution(Vec2 pixels);
    void SetMatchWidthOrHeight(float match);
    void SetScreenMatchMode(ScreenMatchMode mode);

    ScreenMatchMode MatchMode() const { return _matchMode; }

    void SetSortingOrder(int order) { _sortingOrder = order; }

    // Something is drawn over the bottom `pixels` of the screen (an advertisement banner), of which the layout
    // itself leaves the lowest `units` reference pixels free: where that strip comes out thinner on the screen
    // than the banner, the layout is lifted above the banner and scaled to the room left.
    void SetBottomKeep(float pixels, float units);

    // Screen pixels below the layout (0 unless a bottom keep lifts it).
    float BottomInset() const { return Layout().Offset.y; }

    // Screen pixels per reference pixel for the current screen size.
    float ScaleFactor() const { return Layout().Scale.x; }

    // True when no ancestor carries a Canvas.
    bool IsRootCanvas() const;
    // The root canvas's layout: the whole screen, in reference pixels; cached until the screen or a field changes.
    const UiLayout& Layout() const;

    // The enabled root canvases of active objects in the world, in drawing order: lower sortingOrder first,
    // then hierarchy order (scene order, then depth first), later ones on top.
    static std::vector<Canvas*> RootCanvasesInDrawOrder(const Runtime& runtime);
    // The nearest Canvas at or above object, enabled or not, or nullptr.
    static Canvas* CanvasOf(const GameObject& object);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec2 _referenceResolution{540.0f, 960.0f};
    float _matchWidthOrHeight = 0.5f;
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    int _sortingOrder = 0;
    float _keepPixels = 0.0f;
    float _keepUnits = 0.0f;
    uint64_t _fieldVersion = 1;

    mutable bool _cached = false;
    mutable uint64_t _keyVersion = 0;
    mutable int _keyWidth = 0;
    mutable int _keyHeight = 0;
    mutable UiLayout _layout;
};

} // namespace Engine

template <>
struct Engine::EnumNames<Engine::ScreenMatchMode>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::ScreenMatchMode> Values[] = {
        {"MatchWidthOrHeight", Engine::ScreenMatchMode::MatchWidthOrHeight},
        {"Expand", Engine::ScreenMatchMode::Expand},
        {"Shrink", Engine::ScreenMatchMode::Shrink}};
};
