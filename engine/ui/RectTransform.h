#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace Engine
{

class Runtime;

// An axis-aligned rectangle; screen rectangles are in pixels with the origin at the bottom left, as touches are.
struct UiRect
{
    Vec2 Min{0.0f};
    Vec2 Max{0.0f};

    Vec2 Size() const { return Max - Min; }

    Vec2 Center() const { return (Min + Max) * 0.5f; }

    // Edges count as inside, so a touch on the border of two abutting buttons hits the one on top.
    bool Contains(Vec2 point) const
    {
        return point.x >= Min.x && point.x <= Max.x && point.y >= Min.y && point.y <= Max.y;
    }

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where an object of a UI tree lies: its rectangle in its own layout space (reference pixels of the canvas,
// before the scale of the object and its ancestors) and the map from that space to screen pixels,
// screen = Offset + Scale * local. Rotations of UI objects are not laid out.
struct UiLayout
{
    UiRect Local;
    Vec2 Scale{1.0f};
    Vec2 Offset{0.0f};
    // Changes whenever the values above change, so that children know when to lay themselves out again.
    uint64_t Generation = 0;

    Vec2 ToScreen(Vec2 local) const { return Offset + Scale * local; }

    // The rectangle in screen pixels.
    UiRect Screen() const;
};

// The layout of an object in a UI tree. A root Canvas covers the whole screen; an object with a RectTransform
// lies where its anchors put it inside its parent; an object without one fills its parent's rectangle (scaled
// about its centre by the object's own localScale). Outside any canvas the parent is the screen at scale 1.
UiLayout LayoutOf(const GameObject& object);

// The UI placement of an object under a canvas, in reference pixels (the canvas's referenceResolution units):
// anchors as fractions of the parent's rectangle, the pivot as a fraction of its own, the pivot's offset from
// the anchors' reference point, and the size beyond the anchors' span. The object's localScale x and y scale
// the rectangle and its children about the pivot; its localPosition is not used.
//
// Scene fields: "anchorMin" [0.5, 0.5], "anchorMax" [0.5, 0.5], "pivot" [0.5, 0.5], "anchoredPosition" [0, 0],
// "sizeDelta" [100, 100].
class RectTransform : public Component
{
    ENGINE_COMPONENT("RectTransform")
public:
    static void Reflect(TypeBuilder<RectTransform>& type);

    Vec2 AnchorMin() const { return _anchorMin; }

    Vec2 AnchorMax() const { return _anchorMax; }

    Vec2 Pivot() const { return _pivot; }

    Vec2 AnchoredPosition() const { return _anchoredPosition; }

    Vec2 SizeDelta() const { return _sizeDelta; }

    // Each setter invalidates the cached layout of this object and, through it, of its descendants.
    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetPivot(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    void SetSizeDelta(Vec2 value);
    // Sets both anchors, the pivot, the position and the size at once.
    void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

    // The layout for the current screen size; recomputed only when this object's fields, its transform, its
    // parent's layout or the screen changed since the last call.
    const UiLayout& Layout() const;

    // The rectangle in screen pixels (origin bottom left).
    UiRect ScreenRect() const { return Layout().Screen(); }

    // The rectangle in its layout space, in reference pixels.
    UiRect LocalRect() const { return Layout().Local; }

private:
    struct CacheKey
    {
        uint64_t ParentGeneration = 0;
        uint64_t FieldVersion = 0;
        uint64_t TransformVersion = 0;
        int ScreenWidth = 0;
        int ScreenHeight = 0;
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };

    void Changed() { ++_fieldVersion; }

    Vec2 _anchorMin{0.5f};
    Vec2 _anchorMax{0.5f};
    Vec2 _pivot{0.5f};
    Vec2 _anchoredPosition{0.0f};
    Vec2 _sizeDelta{100.0f};
    uint64_t _fieldVersion = 1;

    mutable bool _cached = false;
    mutable CacheKey _key;
    mutable UiLayout _layout;
};

namespace UiLayoutDetail
{

// A fresh generation number, never handed out before in this process.
uint64_t NextGeneration();

} // namespace UiLayoutDetail

} // namespace Engine
