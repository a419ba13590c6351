#pragma once

#include "engine/host/EngineComponents.h"
#include "engine/host/Harness.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UiTesting
{

// Anchors, pivot, position and size of one RectTransform, in reference pixels.
struct Placement
{
    Engine::Vec2 AnchorMin{0.5f};
    Engine::Vec2 AnchorMax{0.5f};
    Engine::Vec2 Pivot{0.5f};
    Engine::Vec2 Position{0.0f};
    Engine::Vec2 Size{100.0f};
};

// Centred on (x, y) of the parent (as fractions), w × h reference pixels.
inline Placement PointAt(float x, float y, float w, float h)
{
    return {{x, y}, {x, y}, {0.5f, 0.5f}, {0.0f, 0.0f}, {w, h}};
}

// Fills the parent.
inline Placement Stretch()
{
    return {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
}

inline void ExpectRectNear(const Engine::UiRect& actual, const Engine::UiRect& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.Min.x, expected.Min.x, tolerance);
    EXPECT_NEAR(actual.Min.y, expected.Min.y, tolerance);
    EXPECT_NEAR(actual.Max.x, expected.Max.x, tolerance);
    EXPECT_NEAR(actual.Max.y, expected.Max.y, tolerance);
}

// A headless world (540×960 unless told) with one root canvas, "Canvas", and an EventSystem, and helpers that
// build UI objects under it.
class UiScene
{
public:
    explicit UiScene(int width = 540, int height = 960, bool unseen = false)
        : _harness(Options(width, height, unseen))
    {
        Engine::RegisterEngineComponents();
        _canvasObject = World().CreateObject("Canvas");
        _canvas = _canvasObject->AddComponent<Engine::Canvas>();
        _events = World().CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
    }

    Engine::Harness& Driver() { return _harness; }

    Engine::Runtime& World() { return _harness.World(); }

    Engine::GameObject& CanvasObject() { return *_canvasObject; }

    Engine::Canvas& RootCanvas() { return *_canvas; }

    Engine::EventSystem& Events() { return *_events; }

    // An object with a RectTransform laid out by placement, under parent (the canvas when null).
    Engine::GameObject* Rect(const std::string& name, const Placement& placement, Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject* object = World().CreateObject(name, parent ? parent : _canvasObject);
        object->AddComponent<Engine::RectTransform>()->SetLayout(placement.AnchorMin, placement.AnchorMax,
                                                                 placement.Pivot, placement.Position, placement.Size);
        return object;
    }

    // A Rect with an Image, which makes it a raycast target.
    Engine::GameObject* Panel(const std::string& name, const Placement& placement, Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject* object = Rect(name, placement, parent);
        object->AddComponent<Engine::Image>();
        return object;
    }

    // The screen pixel at the centre of an object's rectangle.
    Engine::Vec2 CenterOf(const Engine::GameObject& object) { return Engine::LayoutOf(object).Screen().Center(); }

    // Name of the topmost raycast target at a screen point, or "" for none.
    std::string HitAt(Engine::Vec2 point)
    {
        const Engine::GameObject* hit = Engine::EventSystem::Raycast(World(), point);
        return hit ? hit->Name() : std::string();
    }

private:
    static Engine::HarnessOptions Options(int width, int height, bool unseen)
    {
        Engine::HarnessOptions options;
        options.ScreenWidth = width;
        options.ScreenHeight = height;
        options.Unseen = unseen;
        return options;
    }

    Engine::Harness _harness;
    Engine::GameObject* _canvasObject = nullptr;
    Engine::Canvas* _canvas = nullptr;
    Engine::EventSystem* _events = nullptr;
};

} // namespace UiTesting
