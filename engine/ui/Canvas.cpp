/*
 * Works out how a canvas maps its own units to screen pixels, and lists the canvases of a world in
 * drawing order. The setters raise _fieldVersion, and Layout computes again when that version or
 * the screen size differs from what its cached result was made for. OnEnable and OnDisable
 * maintain one list shared by the worlds, which RootCanvasesInDrawOrder filters and sorts.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

namespace
{

// Every enabled canvas on an active object, in any world; kept as handles so that a world torn down without
// telling us leaves entries that read as absent.
std::vector<Handle<Canvas>>& EnabledCanvases()
{
    static std::vector<Handle<Canvas>> canvases;
    return canvases;
}

// Drops canvas, and any entry whose canvas is gone.
void Forget(const Canvas* canvas)
{
    std::erase_if(EnabledCanvases(), [canvas](const Handle<Canvas>& h) { return !h.IsAlive() || h.Get() == canvas; });
}

// Sibling indices from the scene's roots down to object, led by the scene's index in the world: comparing two of
// these orders objects the way a depth-first walk meets them.
std::vector<size_t> HierarchyKey(const Runtime& runtime, const GameObject& object)
{
    // Built from the object upwards and reversed at the end. The third child of the first root in
    // the second scene pushes 2, 0, 1 and gives {1, 0, 2}.
    std::vector<size_t> key;
    for (const GameObject* o = &object; o; o = o->Parent())
    {
        size_t index = 0;
        if (const GameObject* parent = o->Parent())
        {
            while (index < parent->ChildCount() && &parent->Child(index) != o)
            {
                ++index;
            }
        }
        else if (const Scene* scene = o->GetScene())
        {
            while (index < scene->RootCount() && &scene->Root(index) != o)
            {
                ++index;
            }
        }
        key.push_back(index);
    }
    size_t sceneIndex = 0;
    const auto& scenes = runtime.Scenes();
    // A scene that is not in the list leaves the index at scenes.size(), which sorts after the
    // listed ones.
    while (sceneIndex < scenes.size() && scenes[sceneIndex].get() != object.GetScene())
    {
        ++sceneIndex;
    }
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& type)
{
    type.Custom("referenceResolution", [](Canvas& c, const FieldValue& v) { c.SetReferenceResolution(v.AsVec2()); })
        .Custom("matchWidthOrHeight", [](Canvas& c, const FieldValue& v) { c.SetMatchWidthOrHeight(v.AsFloat()); })
        .Field("screenMatchMode", &Canvas::_matchMode)
        .Field("sortingOrder", &Canvas::_sortingOrder);
}

void Canvas::SetReferenceResolution(Vec2 pixels)
{
    _referenceResolution = pixels;
    ++_fieldVersion;
}

void Canvas::SetScreenMatchMode(ScreenMatchMode mode)
{
    _matchMode = mode;
    ++_fieldVersion;
}

void Canvas::SetMatchWidthOrHeight(float match)
{
    _matchWidthOrHeight = match;
    ++_fieldVersion;
}

bool Canvas::IsRootCanvas() const
{
    // Starts at the parent, so the canvas does not find itself. A canvas further up counts even
    // while it is disabled.
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
    {
        if (o->GetComponent<Canvas>())
        {
            return false;
        }
    }
    return true;
}

void Canvas::SetBottomKeep(float pixels, float units)
{
    pixels = std::max(pixels, 0.0f);
    units = std::max(units, 0.0f);
    // Setting the same values again leaves the version alone, so a caller may repeat them each
    // frame without costing a new layout.
    if (pixels != _keepPixels || units != _keepUnits)
    {
        _keepPixels = pixels;
        _keepUnits = units;
        ++_fieldVersion;
    }
}

const UiLayout& Canvas::Layout() const
{
    const Runtime& runtime = GetRuntime();
    const int width = runtime.ScreenWidth();
    const int height = runtime.ScreenHeight();
    if (_cached && _keyVersion == _fieldVersion && _keyWidth == width && _keyHeight == height)
    {
        return _layout;
    }

    // At least one pixel each way, so the logarithms and the division below get positive sizes
    // before a window has any.
    const Vec2 full(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    const auto scaleFor = [&](Vec2 screen) {
        if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f)
        {
            return 1.0f;
        }
        // Averaging the logarithms keeps a width that doubles and a height that halves at scale 1.
        const float logWidth = std::log2(screen.x / _referenceResolution.x);
        const float logHeight = std::log2(screen.y / _referenceResolution.y);
        const float match = Clamp01(_matchWidthOrHeight);
        switch (_matchMode)
        {
            case ScreenMatchMode::MatchWidthOrHeight:
                // For a reference of 1920x1080 on a 3840x1080 screen the logarithms are 1 and 0,
                // so a match of 0.5 gives 2^0.5, about 1.41.
                return std::exp2(logWidth + (logHeight - logWidth) * match);
            case ScreenMatchMode::Expand:
                // The smaller ratio: the same screen gives scale 1 and a layout of 3840x1080
                // units, no smaller than the reference either way.
                return std::exp2(std::min(logWidth, logHeight));
            case ScreenMatchMode::Shrink:
                // The larger ratio: the same screen gives scale 2 and a layout of 1920x540 units,
                // no larger than the reference either way.
                return std::exp2(std::max(logWidth, logHeight));
        }
        return 1.0f;
    };
    Vec2 screen = full;
    float scale = scaleFor(screen);
    float inset = 0.0f;
    // The lift the banner needs shrinks the layout, which thins its own strip: a few rounds settle it.
    for (int round = 0; round < 4 && _keepPixels > 0.0f; ++round)
    {
        // With 100 pixels and 50 units kept on a 1920x1080 screen of that reference size, matching
        // height, scale 1 gives an inset of 50; the next round's scale of about 0.954 gives 52.3.
        // The upper limit of half the height keeps the remaining screen positive for the
        // logarithms.
        inset = std::clamp(_keepPixels - _keepUnits * scale, 0.0f, full.y * 0.5f);
        screen = Vec2(full.x, full.y - inset);
        scale = scaleFor(screen);
    }

    UiLayout layout;
    layout.Local.Max = screen / scale;
    layout.Scale = Vec2(scale);
    layout.Offset = Vec2(0.0f, inset);
    // A new computation may end in the same layout, for example after a setter wrote the value
    // already there. The old generation is then kept, so whoever compares generations sees no
    // change.
    const bool same = _cached && layout.Local == _layout.Local && layout.Scale == _layout.Scale &&
                      layout.Offset == _layout.Offset;
    layout.Generation = same ? _layout.Generation : UiLayoutDetail::NextGeneration();
    _layout = layout;
    _keyVersion = _fieldVersion;
    _keyWidth = width;
    _keyHeight = height;
    _cached = true;
    return _layout;
}

void Canvas::OnEnable()
{
    // Removing first keeps a canvas from being listed, and so returned for drawing, twice.
    Forget(this);
    EnabledCanvases().emplace_back(this);
}

void Canvas::OnDisable()
{
    Forget(this);
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder(const Runtime& runtime)
{
    struct Entry
    {
        Canvas* Item;
        std::vector<size_t> Order;
    };

    std::vector<Entry> entries;
    for (const Handle<Canvas>& handle : EnabledCanvases())
    {
        Canvas* canvas = handle.Get();
        // The list spans worlds, so the runtime is compared by address. Nested canvases are left
        // out here.
        if (canvas && &canvas->GetRuntime() == &runtime && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas())
        {
            // The key is built once per canvas, since the comparison below runs many times and
            // building it searches the siblings at each level.
            entries.push_back({canvas, HierarchyKey(runtime, canvas->GetGameObject())});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.Item->SortingOrder() != b.Item->SortingOrder())
        {
            return a.Item->SortingOrder() < b.Item->SortingOrder();
        }
        // Equal sorting orders fall back to the hierarchy, compared index by index: {0, 2, 5}
        // comes before {0, 3}.
        return a.Order < b.Order;
    });
    std::vector<Canvas*> canvases;
    canvases.reserve(entries.size());
    for (const Entry& e : entries)
    {
        canvases.push_back(e.Item);
    }
    return canvases;
}

Canvas* Canvas::CanvasOf(const GameObject& object)
{
    // Starts at the object itself, so a canvas on it wins over one further up; without one on the
    // whole path the result is null.
    for (const GameObject* o = &object; o; o = o->Parent())
    {
        if (Canvas* canvas = o->GetComponent<Canvas>())
        {
            return canvas;
        }
    }
    return nullptr;
}

} // namespace Engine
