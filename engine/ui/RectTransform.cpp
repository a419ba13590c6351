#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace Engine
{

namespace
{

// The parent of a UI tree that no canvas roots: the screen at one screen pixel per unit.
UiLayout ScreenLayout(const Runtime& runtime)
{
    UiLayout layout;
    layout.Local.Max = Vec2(static_cast<float>(runtime.ScreenWidth()), static_cast<float>(runtime.ScreenHeight()));
    return layout;
}

UiLayout ParentLayoutOf(const GameObject& object)
{
    return object.Parent() ? LayoutOf(*object.Parent()) : ScreenLayout(object.GetRuntime());
}

// The map of parent scaled by scale about pivot, a point of the parent's layout space.
void ScaleAbout(UiLayout& layout, const UiLayout& parent, Vec2 pivot, Vec2 scale)
{
    layout.Scale = parent.Scale * scale;
    layout.Offset = parent.Offset + parent.Scale * pivot * (Vec2(1.0f) - scale);
}

Vec2 LocalScale2(const GameObject& object)
{
    const Vec3 s = object.GetTransform().LocalScale();
    return Vec2(s.x, s.y);
}

Canvas* RootCanvasOn(const GameObject& object)
{
    Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas() ? canvas : nullptr;
}

} // namespace

namespace UiLayoutDetail
{

uint64_t NextGeneration()
{
    static uint64_t next = 0;
    return ++next;
}

} // namespace UiLayoutDetail

UiRect UiLayout::Screen() const
{
    const Vec2 a = ToScreen(Local.Min);
    const Vec2 b = ToScreen(Local.Max);
    // A negative scale mirrors the rectangle; its screen bounds stay ordered.
    return UiRect{glm::min(a, b), glm::max(a, b)};
}

UiLayout LayoutOf(const GameObject& object)
{
    if (const auto* rect = object.GetComponent<RectTransform>())
    {
        return rect->Layout();
    }
    if (const Canvas* canvas = RootCanvasOn(object))
    {
        return canvas->Layout();
    }
    // Not cached: the descendants' caches notice a change here through their own transform versions.
    const UiLayout parent = ParentLayoutOf(object);
    UiLayout layout = parent;
    ScaleAbout(layout, parent, parent.Local.Center(), LocalScale2(object));
    return layout;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& type)
{
    type.Custom("anchorMin", [](RectTransform& r, const FieldValue& v) { r.SetAnchorMin(v.AsVec2()); })
        .Custom("anchorMax", [](RectTransform& r, const FieldValue& v) { r.SetAnchorMax(v.AsVec2()); })
        .Custom("pivot", [](RectTransform& r, const FieldValue& v) { r.SetPivot(v.AsVec2()); })
        .Custom("anchoredPosition", [](RectTransform& r, const FieldValue& v) { r.SetAnchoredPosition(v.AsVec2()); })
        .Custom("sizeDelta", [](RectTransform& r, const FieldValue& v) { r.SetSizeDelta(v.AsVec2()); });
}

void RectTransform::SetAnchorMin(Vec2 value)
{
    if (value != _anchorMin)
    {
        _anchorMin = value;
        Changed();
    }
}

void RectTransform::SetAnchorMax(Vec2 value)
{
    if (value != _anchorMax)
    {
        _anchorMax = value;
        Changed();
    }
}

void RectTransform::SetPivot(Vec2 value)
{
    if (value != _pivot)
    {
        _pivot = value;
        Changed();
    }
}

void RectTransform::SetAnchoredPosition(Vec2 value)
{
    if (value != _anchoredPosition)
    {
        _anchoredPosition = value;
        Changed();
    }
}

void RectTransform::SetSizeDelta(Vec2 value)
{
    if (value != _sizeDelta)
    {
        _sizeDelta = value;
        Changed();
    }
}

void RectTransform::SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta)
{
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _pivot = pivot;
    _anchoredPosition = anchoredPosition;
    _sizeDelta = sizeDelta;
    Changed();
}

const UiLayout& RectTransform::Layout() const
{
    const GameObject& object = GetGameObject();
    // The canvas drives its own object's rectangle: the whole screen.
    if (const Canvas* canvas = RootCanvasOn(object))
    {
        return canvas->Layout();
    }

    const UiLayout parent = ParentLayoutOf(object);
    // Reading the world placement leaves this transform and its ancestors clean, so that any later change to
    // them bumps this object's version (a transform that is already dirty does not tell its children again).
    const Transform& transform = object.GetTransform();
    (void)transform.LocalToWorld();
    const Runtime& runtime = object.GetRuntime();
    const CacheKey key{parent.Generation, _fieldVersion, transform.Version(), runtime.ScreenWidth(),
                       runtime.ScreenHeight()};
    if (_cached && key == _key)
    {
        return _layout;
    }

    // The anchors span part of the parent; the pivot sits at its own fraction of that span, moved by
    // anchoredPosition; the size is the span plus sizeDelta.
    const UiRect& area = parent.Local;
    const Vec2 anchorLow = area.Min + _anchorMin * area.Size();
    const Vec2 anchorHigh = area.Min + _anchorMax * area.Size();
    const Vec2 size = (anchorHigh - anchorLow) + _sizeDelta;
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * _pivot + _anchoredPosition;

    UiLayout layout;
    layout.Local.Min = pivotPoint - size * _pivot;
    layout.Local.Max = layout.Local.Min + size;
    ScaleAbout(layout, parent, pivotPoint, LocalScale2(object));

    const bool same =
        _cached && layout.Local == _layout.Local && layout.Scale == _layout.Scale && layout.Offset == _layout.Offset;
    layout.Generation = same ? _layout.Generation : UiLayoutDetail::NextGeneration();
    _layout = layout;
    _key = key;
    _cached = true;
    return _layout;
}

} // namespace Engine
