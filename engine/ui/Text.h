#pragma once

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <utility>

namespace Engine
{

// Where a label's lines sit inside its rectangle.
enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label: UTF-8 text drawn in its object's rectangle.
//
// Scene fields: "text" [""], "fontSize" [14] (reference pixels), "color" [#323232FF], "alignment"
// ["UpperLeft"; UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
// LowerCenter, LowerRight], "bold" [false], "raycastTarget" [true].
class Text : public Graphic
{
    ENGINE_COMPONENT("Text")
public:
    Text();

    static void Reflect(TypeBuilder<Text>& type);

    const std::string& GetText() const { return _text; }

    void SetText(std::string text) { _text = std::move(text); }

    int FontSize = 14;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Bold = false;

private:
    std::string _text;
};

} // namespace Engine

template <>
struct Engine::EnumNames<Engine::TextAnchor>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::TextAnchor> Values[] = {
        {"UpperLeft", Engine::TextAnchor::UpperLeft},       {"UpperCenter", Engine::TextAnchor::UpperCenter},
        {"UpperRight", Engine::TextAnchor::UpperRight},     {"MiddleLeft", Engine::TextAnchor::MiddleLeft},
        {"MiddleCenter", Engine::TextAnchor::MiddleCenter}, {"MiddleRight", Engine::TextAnchor::MiddleRight},
        {"LowerLeft", Engine::TextAnchor::LowerLeft},       {"LowerCenter", Engine::TextAnchor::LowerCenter},
        {"LowerRight", Engine::TextAnchor::LowerRight}};
};
