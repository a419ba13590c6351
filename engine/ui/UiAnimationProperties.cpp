#include "engine/ui/UiAnimationProperties.h"

#include "engine/animation/AnimationProperties.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

namespace
{

// A clip that animates a property the object cannot take would otherwise fail silently every frame.
void WarnMissingOnce(const std::string& property, const GameObject& object, const char* needs)
{
    static std::set<std::string> reported;
    const std::string path = object.Path();
    if (reported.insert(property + "\n" + path).second)
    {
        Log::Warning("animation property '" + property + "' on '" + path + "': the object has no " + needs);
    }
}

// Objects' components remembered by the channels below: a small table indexed by the object's handle.
constexpr unsigned CACHE_SLOT_BITS = 6;

size_t CacheSlot(HandleId id)
{
    return (id.Index * 0x9E3779B1u) >> (32 - CACHE_SLOT_BITS);
}

// The canvas group of an object (or none), remembered per object: windows fade through their group every
// frame, and a lookup walks the object's components. An answer holds while the object's components stay as
// they were.
CanvasGroup* GroupOf(GameObject& object)
{
    struct Entry
    {
        HandleId Object;
        uint32_t Version = 0;
        CanvasGroup* Group = nullptr;
    };

    static thread_local Entry cache[1u << CACHE_SLOT_BITS];
    const HandleId id = object.GetHandleId();
    Entry& entry = cache[CacheSlot(id)];
    if (entry.Object == id && entry.Version == object.ComponentsVersion())
    {
        return entry.Group;
    }
    CanvasGroup* group = object.GetComponent<CanvasGroup>();
    entry = {id, object.ComponentsVersion(), group};
    return group;
}

// The graphics of an object, in a list kept between calls: windows fade every frame, and a fade must not
// allocate. An object with a single one (most have an image or a text) has it remembered like a group.
// Valid until the next call.
std::span<Graphic* const> GraphicsOf(GameObject& object)
{
    struct Entry
    {
        HandleId Object;
        uint32_t Version = 0;
        Graphic* Only = nullptr;
    };

    static thread_local Entry cache[1u << CACHE_SLOT_BITS];
    static thread_local std::vector<Graphic*> graphics;
    const HandleId id = object.GetHandleId();
    Entry& entry = cache[CacheSlot(id)];
    if (entry.Object == id && entry.Version == object.ComponentsVersion())
    {
        return {&entry.Only, 1};
    }
    graphics.clear();
    object.GetComponents(graphics);
    if (graphics.size() == 1)
    {
        entry = {id, object.ComponentsVersion(), graphics.front()};
    }
    return graphics;
}

void RegisterRectChannel(const std::string& name, int axis, Vec2 (RectTransform::*get)() const,
                         void (RectTransform::*set)(Vec2))
{
    AnimationProperties::Register(name, [name, axis, get, set](GameObject& object, float value) {
        auto* rect = object.GetComponent<RectTransform>();
        if (!rect)
        {
            WarnMissingOnce(name, object, "RectTransform");
            return;
        }
        Vec2 v = (rect->*get)();
        v[axis] = value;
        (rect->*set)(v);
    });
}

void RegisterColorChannel(const std::string& name, int channel)
{
    AnimationProperties::Register(name, [name, channel](GameObject& object, float value) {
        const std::span<Graphic* const> graphics = GraphicsOf(object);
        if (graphics.empty())
        {
            WarnMissingOnce(name, object, "Image or Text");
        }
        for (Graphic* graphic : graphics)
        {
            Color c = graphic->GetColor();
            c[channel] = value;
            graphic->SetColor(c);
        }
    });
}

// Whether the alpha setter would leave the object as it is: its group's alpha, or else every graphic's, is the
// value already (an object with neither gets a warning from the setter).
bool AlphaHeld(GameObject& object, float value)
{
    if (const CanvasGroup* group = GroupOf(object))
    {
        return group->Alpha == value;
    }
    const std::span<Graphic* const> graphics = GraphicsOf(object);
    return !graphics.empty() && std::all_of(graphics.begin(), graphics.end(),
                                            [value](const Graphic* graphic) { return graphic->GetColor().a == value; });
}

// Where AlphaHeld looks: the group's alpha, or the one graphic's (several graphics are several places).
HeldPlace AlphaHeldAt(GameObject& object)
{
    if (const CanvasGroup* group = GroupOf(object))
    {
        return {&group->Alpha, nullptr};
    }
    const std::span<Graphic* const> graphics = GraphicsOf(object);
    return graphics.size() == 1 ? HeldPlace{&graphics.front()->AlphaRef(), nullptr} : HeldPlace{};
}

bool InteractableHeld(GameObject& object, float value)
{
    const CanvasGroup* group = GroupOf(object);
    return group != nullptr && group->Interactable == (value >= 0.5f);
}

HeldPlace InteractableHeldAt(GameObject& object)
{
    const CanvasGroup* group = GroupOf(object);
    return group ? HeldPlace{nullptr, &group->Interactable} : HeldPlace{};
}

} // namespace

void RegisterUiAnimationProperties()
{
    AnimationProperties::Register(
        "alpha",
        [](GameObject& object, float value) {
            // A window fades as a whole through its group; a lone graphic through its own colour.
            if (auto* group = GroupOf(object))
            {
                group->Alpha = value;
                return;
            }
            const std::span<Graphic* const> graphics = GraphicsOf(object);
            if (graphics.empty())
            {
                WarnMissingOnce("alpha", object, "CanvasGroup, Image or Text");
            }
            for (Graphic* graphic : graphics)
            {
                graphic->SetAlpha(value);
            }
        },
        AlphaHeld, AlphaHeldAt);
    AnimationProperties::Register(
        "interactable",
        [](GameObject& object, float value) {
            // A window on its way out takes no touch: its hide clip switches its group off for input.
            if (auto* group = GroupOf(object))
            {
                group->Interactable = value >= 0.5f;
                return;
            }
            WarnMissingOnce("interactable", object, "CanvasGroup");
        },
        InteractableHeld, InteractableHeldAt);
    AnimationProperties::Register("fill", [](GameObject& object, float value) {
        if (auto* image = object.GetComponent<Image>())
        {
            image->SetFillAmount(value);
            return;
        }
        WarnMissingOnce("fill", object, "Image");
    });
    RegisterRectChannel("anchoredPosition.x", 0, &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
    RegisterRectChannel("anchoredPosition.y", 1, &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
    RegisterRectChannel("sizeDelta.x", 0, &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
    RegisterRectChannel("sizeDelta.y", 1, &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
    RegisterColorChannel("color.r", 0);
    RegisterColorChannel("color.g", 1);
    RegisterColorChannel("color.b", 2);
    RegisterColorChannel("color.a", 3);
}

} // namespace Engine
