#pragma once

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <cstdint>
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

// Where and how the renderer last drew a label: the block of its lines in screen pixels (origin bottom left), the
// size it was drawn at, and whether that block fits the label's rectangle. Tools and tests read it to find
// text that runs out of its box or over another.
struct DrawnText
{
    bool Valid = false;
    UiRect Rect;
    UiRect Box;
    int Pixels = 0;
    int Lines = 0;
    bool Fits = true;
    // Where wrapping broke the text: byte offsets into it of each wrapped line's start (the first few).
    std::array<uint16_t, 8> Breaks{};
    int BreakCount = 0;
};

// A label: UTF-8 text drawn in its object's rectangle. A label with a minimum size shrinks, down to that
// size, until it fits its rectangle; one that wraps breaks into lines at spaces (and between CJK characters)
// first. A text that does not fit even so is drawn at the minimum and overflows.
//
// Scene fields: "text" [""], "fontSize" [14] (reference pixels), "minFontSize" [0: never shrinks], "wrap"
// [false], "color" [#323232FF], "alignment" ["UpperLeft"; UpperLeft, UpperCenter, UpperRight, MiddleLeft,
// MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight], "bold" [false], "raycastTarget" [true].
class Text : public Graphic
{
    ENGINE_COMPONENT("Text")
public:
    Text();

    static void Reflect(TypeBuilder<Text>& type);

    const std::string& GetText() const { return _text; }

    void SetText(std::string text) { _text = std::move(text); }
    // The same, copied into the label's own storage: a label rewritten often allocates nothing once it has held
    // its longest text.
    void AssignText(std::string_view text) { _text.assign(text.data(), text.size()); }

    int FontSize = 14;
    int MinFontSize = 0;
    bool Wrap = false;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Bold = false;

    // Written by the renderer each time it draws the label (a drawing leaves the label itself unchanged).
    const DrawnText& Drawn() const { return _drawn; }

    void SetDrawn(const DrawnText& drawn) const { _drawn = drawn; }

    void ForgetDrawn() const { _drawn = {}; }

private:
    std::string _text;
    mutable DrawnText _drawn;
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
