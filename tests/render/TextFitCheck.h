#pragma once

// What a player would call broken text, found in the last drawn frame: a label outside its own box, outside the
// screen or the card or button it sits on, over another label, over a button it does not belong to, or running
// across a picture (an icon, a counter's back, a preview) that it neither sits on nor stays off. Reads where the
// renderer drew each label (Text::Drawn), so it holds for any window in any language.
#include "engine/render/TextFitter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace TextFitCheck
{

// Slack for rounding to whole pixels.
constexpr float TOLERANCE = 1.5f;
// The room a label keeps from the edge of the button it sits on, in the pixels of the screen it is shown on.
constexpr float BUTTON_MARGIN = 3.0f;
// The smallest text a player reads without effort, in the pixels of the screen it is shown on.
constexpr float READABLE_PIXELS = 12.0f;

inline bool Inside(const Engine::UiRect& inner, const Engine::UiRect& outer)
{
    return inner.Min.x >= outer.Min.x - TOLERANCE && inner.Min.y >= outer.Min.y - TOLERANCE &&
           inner.Max.x <= outer.Max.x + TOLERANCE && inner.Max.y <= outer.Max.y + TOLERANCE;
}

inline bool Overlap(const Engine::UiRect& a, const Engine::UiRect& b)
{
    return a.Min.x < b.Max.x - TOLERANCE && b.Min.x < a.Max.x - TOLERANCE && a.Min.y < b.Max.y - TOLERANCE &&
           b.Min.y < a.Max.y - TOLERANCE;
}

inline std::string Describe(const Engine::UiRect& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.0f,%.0f)-(%.0f,%.0f)", r.Min.x, r.Min.y, r.Max.x, r.Max.y);
    return buffer;
}

inline Engine::UiRect Shrunk(const Engine::UiRect& r, float by)
{
    return {{r.Min.x + by, r.Min.y + by}, {r.Max.x - by, r.Max.y - by}};
}

inline uint32_t CodePointBefore(std::string_view text, size_t end, size_t& start)
{
    start = end;
    while (start > 0)
    {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
        {
            break;
        }
    }
    uint32_t cp = static_cast<unsigned char>(text[start]);
    const size_t length = end - start;
    if (length > 1)
    {
        cp &= 0x7F >> length;
        for (size_t k = start + 1; k < end; ++k)
        {
            cp = cp << 6 | (static_cast<unsigned char>(text[k]) & 0x3F);
        }
    }
    return cp;
}

inline bool IsKanaOrHan(uint32_t cp)
{
    return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF);
}

// Japanese and Chinese are written without spaces: a line may break between phrases (where the text marks one
// with a zero-width space), after punctuation or at a space, never between two characters of one phrase
// ("スキンを当て / よう！"). The break, as drawn, in a few characters either side; empty when every break is sound.
inline std::string BreakInsideAWord(const Engine::Text& text)
{
    const Engine::DrawnText& drawn = text.Drawn();
    const std::string& s = text.GetText();
    for (int i = 0; i < drawn.BreakCount; ++i)
    {
        const size_t at = drawn.Breaks[static_cast<size_t>(i)];
        if (at == 0 || at >= s.size())
        {
            continue;
        }
        size_t before = 0;
        const uint32_t last = CodePointBefore(s, at, before);
        size_t length = 1;
        const uint32_t next = Engine::TextFitter::CodePointAt(s, at, length);
        if (!IsKanaOrHan(last) || !IsKanaOrHan(next))
        {
            continue;
        }
        size_t from = at;
        for (int k = 0; k < 4 && from > 0; ++k)
        {
            CodePointBefore(s, from, from);
        }
        size_t to = at;
        for (int k = 0; k < 4 && to < s.size(); ++k)
        {
            size_t n = 1;
            Engine::TextFitter::CodePointAt(s, to, n);
            to += n;
        }
        return "\"" + s.substr(from, at - from) + " / " + s.substr(at, to - at) + "\"";
    }
    return {};
}

inline bool IsAncestor(const Engine::GameObject& ancestor, const Engine::GameObject& object)
{
    for (const Engine::GameObject* o = object.Parent(); o; o = o->Parent())
    {
        if (o == &ancestor)
        {
            return true;
        }
    }
    return false;
}

inline const Engine::GameObject& RootOf(const Engine::GameObject& object)
{
    const Engine::GameObject* root = &object;
    while (root->Parent())
    {
        root = root->Parent();
    }
    return *root;
}

// Visible to a player: active, not faded out, in a group that is not faded out.
inline bool Visible(const Engine::GameObject& object, const Engine::Graphic& graphic)
{
    return object.ActiveInHierarchy() && graphic.Enabled() && graphic.EffectiveAlpha() > 0.02f &&
           Engine::CanvasGroup::GroupAlpha(object) > 0.02f;
}

inline void Walk(Engine::Runtime& world, const std::function<void(const Engine::GameObject&)>& visit)
{
    std::function<void(const Engine::GameObject&)> walk = [&](const Engine::GameObject& o) {
        if (!o.ActiveInHierarchy())
        {
            return;
        }
        visit(o);
        for (size_t i = 0; i < o.ChildCount(); ++i)
        {
            walk(o.Child(i));
        }
    };
    for (Engine::Canvas* canvas : Engine::Canvas::RootCanvasesInDrawOrder(world))
    {
        walk(canvas->GetGameObject());
    }
}

// Forgets where every label was drawn, so that the next frame's records are the only ones.
inline void ForgetDrawn(Engine::Runtime& world)
{
    Walk(world, [](const Engine::GameObject& o) {
        if (const auto* text = o.GetComponent<Engine::Text>())
        {
            text->ForgetDrawn();
        }
    });
}

// The problems of the frame just drawn at width × height, one line each. A frame drawn smaller than the screen
// it stands for (scale real pixels to one drawn) reads its text at that scale.
inline std::vector<std::string> Problems(Engine::Runtime& world, int width, int height, float scale = 1.0f)
{
    struct Label
    {
        const Engine::GameObject* Object;
        const Engine::Text* Text;
        Engine::UiRect Rect;
        size_t Order;
    };

    struct Frame
    {
        const Engine::GameObject* Object;
        Engine::UiRect Rect;
        bool IsButton;
        bool Opaque;
        size_t Order;
    };

    // Every image that shows: a label is either on one (wholly inside it) or off it.
    struct Picture
    {
        const Engine::GameObject* Object;
        Engine::UiRect Rect;
        size_t Order;
    };

    std::vector<Label> labels;
    std::vector<Frame> frames;
    std::vector<Picture> pictures;
    size_t order = 0;
    Walk(world, [&](const Engine::GameObject& o) {
        ++order;
        const auto* text = o.GetComponent<Engine::Text>();
        if (text && Visible(o, *text) && !text->GetText().empty() && text->Drawn().Valid)
        {
            labels.push_back({&o, text, text->Drawn().Rect, order});
        }
        const auto* image = o.GetComponent<Engine::Image>();
        const auto* rect = o.GetComponent<Engine::RectTransform>();
        if (image && rect && Visible(o, *image) && image->GetColor().a * image->Tint.a > 0.02f)
        {
            pictures.push_back({&o, rect->ScreenRect(), order});
        }
        const auto* panel = o.GetComponent<Engine::PanelStyle>();
        const float alpha = Engine::CanvasGroup::GroupAlpha(o);
        if (panel && panel->Enabled() && rect && alpha > 0.02f)
        {
            frames.push_back({&o, rect->ScreenRect(), o.GetComponent<Engine::Button>() != nullptr,
                              panel->PanelColor.a * alpha > 0.9f, order});
        }
    });
    // A label or a picture under an opaque card drawn after it (a prize card over the window it opens from) is
    // not seen.
    const auto covered = [&](const Engine::GameObject& object, const Engine::UiRect& rect, size_t drawn) {
        return std::any_of(frames.begin(), frames.end(), [&](const Frame& frame) {
            return frame.Opaque && frame.Order > drawn && frame.Object != &object &&
                   !IsAncestor(*frame.Object, object) && Inside(rect, frame.Rect);
        });
    };
    std::erase_if(labels, [&](const Label& label) { return covered(*label.Object, label.Rect, label.Order); });
    std::erase_if(pictures,
                  [&](const Picture& picture) { return covered(*picture.Object, picture.Rect, picture.Order); });

    std::vector<std::string> problems;
    const Engine::UiRect screen{{0.0f, 0.0f}, {static_cast<float>(width), static_cast<float>(height)}};
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const Label& label = labels[i];
        const std::string name = label.Object->Path() + " '" + label.Text->GetText() + "'";
        const Engine::DrawnText& drawn = label.Text->Drawn();
        if (!drawn.Fits || !Inside(label.Rect, drawn.Box))
        {
            problems.push_back(name + " runs out of its box: drawn " + Describe(label.Rect) + " at " +
                               std::to_string(drawn.Pixels) + " px in " + Describe(drawn.Box));
        }
        if (!Inside(label.Rect, screen))
        {
            problems.push_back(name + " is cut off by the screen's edge: drawn " + Describe(label.Rect));
        }
        if (static_cast<float>(drawn.Pixels) * scale < READABLE_PIXELS - 0.5f)
        {
            problems.push_back(
                name + " is too small to read: " + std::to_string(static_cast<int>(std::lround(drawn.Pixels * scale))) +
                " px, under " + std::to_string(static_cast<int>(READABLE_PIXELS)) + " px");
        }
        if (const std::string broken = BreakInsideAWord(*label.Text); !broken.empty())
        {
            problems.push_back(name + " breaks a line inside a word: " + broken);
        }
        for (const Frame& frame : frames)
        {
            const bool mine = IsAncestor(*frame.Object, *label.Object);
            if (mine && !Inside(label.Rect, frame.Rect))
            {
                problems.push_back(name + " runs out of " + frame.Object->Path() + ": drawn " + Describe(label.Rect) +
                                   " on " + Describe(frame.Rect));
            }
            else if (mine && frame.IsButton && !Inside(label.Rect, Shrunk(frame.Rect, BUTTON_MARGIN / scale)))
            {
                problems.push_back(name + " touches the edge of its button " + frame.Object->Path() + ": drawn " +
                                   Describe(label.Rect) + " on " + Describe(frame.Rect));
            }
            else if (!mine && frame.IsButton && frame.Object != label.Object && Overlap(label.Rect, frame.Rect))
            {
                problems.push_back(name + " touches the button " + frame.Object->Path());
            }
        }
        // Pictures of the same canvas: what the ad service draws over the game is checked on its own.
        for (const Picture& picture : pictures)
        {
            if (picture.Object != label.Object && !IsAncestor(*picture.Object, *label.Object) &&
                &RootOf(*picture.Object) == &RootOf(*label.Object) && Overlap(label.Rect, picture.Rect) &&
                !Inside(label.Rect, picture.Rect))
            {
                problems.push_back(name + " runs across " + picture.Object->Path() + ": drawn " + Describe(label.Rect) +
                                   " over " + Describe(picture.Rect));
            }
        }
        for (size_t j = i + 1; j < labels.size(); ++j)
        {
            if (Overlap(label.Rect, labels[j].Rect))
            {
                problems.push_back(name + " overlaps " + labels[j].Object->Path() + " '" + labels[j].Text->GetText() +
                                   "'");
            }
        }
    }
    return problems;
}

// Buttons of the game's canvas a player could not press while the banner advertisement shows: the ad network
// draws the banner over the strip the canvas keeps for it and takes every touch there.
// Labels a player could not read for the same reason.
inline void ButtonsUnder(const Engine::GameObject& o, const Engine::UiRect& strip, std::vector<std::string>& problems)
{
    if (!o.ActiveInHierarchy() || Engine::CanvasGroup::GroupAlpha(o) <= 0.02f)
    {
        return;
    }
    const auto* button = o.GetComponent<Engine::Button>();
    const auto* rect = o.GetComponent<Engine::RectTransform>();
    if (button && button->Enabled() && rect && Overlap(rect->ScreenRect(), strip))
    {
        problems.push_back(o.Path() + " lies under the banner: " + Describe(rect->ScreenRect()) + " on " +
                           Describe(strip));
    }
    const auto* text = o.GetComponent<Engine::Text>();
    if (text && Visible(o, *text) && !text->GetText().empty() && text->Drawn().Valid &&
        Overlap(text->Drawn().Rect, strip))
    {
        problems.push_back(o.Path() + " '" + text->GetText() +
                           "' lies under the banner: " + Describe(text->Drawn().Rect) + " on " + Describe(strip));
    }
    for (size_t i = 0; i < o.ChildCount(); ++i)
    {
        ButtonsUnder(o.Child(i), strip, problems);
    }
}

} // namespace TextFitCheck
