#include "engine/ui/UiDump.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Engine
{

namespace
{

// Whether the graphic shows: enabled, and some alpha left after its colour and the groups above.
bool Shows(const Graphic* graphic)
{
    return graphic && graphic->Enabled() && graphic->EffectiveAlpha() > 0.0f;
}

// Fill amounts are floats; six decimals print 0.3 as 0.3 instead of the double nearest the float.
double Rounded(float value)
{
    return std::round(static_cast<double>(value) * 1e6) / 1e6;
}

void DumpTree(const GameObject& object, nlohmann::ordered_json& out)
{
    if (!object.ActiveInHierarchy())
    {
        return;
    }
    // A switched-off canvas (a nested one here; roots were filtered) hides its whole subtree.
    if (const auto* canvas = object.GetComponent<Canvas>(); canvas && !canvas->Enabled())
    {
        return;
    }
    const Text* text = object.GetComponent<Text>();
    const Image* image = object.GetComponent<Image>();
    if (Shows(text) || Shows(image))
    {
        nlohmann::ordered_json entry;
        entry["path"] = object.Path();
        entry["text"] = text && text->Enabled() ? nlohmann::ordered_json(text->GetText()) : nullptr;
        entry["fill"] = image && image->Enabled() && image->IsFilled()
                            ? nlohmann::ordered_json(Rounded(image->FillAmount()))
                            : nullptr;
        out.push_back(std::move(entry));
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        DumpTree(object.Child(i), out);
    }
}

} // namespace

std::string DumpVisibleUi(Runtime& runtime)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Canvas* canvas : Canvas::RootCanvasesInDrawOrder(runtime))
    {
        DumpTree(canvas->GetGameObject(), out);
    }
    // Labels are UTF-8 from scene files and code; a broken byte is replaced rather than failing the dump.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Engine
