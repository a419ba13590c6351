/*
 * Builds a separate world by hand, without loading a scene: a camera for the background, one
 * canvas, and two text lines under it. The caller owns the world; main's windowed loop draws it
 * and runs its frames in place of the game's.
 */
#include "DamagedFilesScreen.h"

#include "engine/scene/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Brindlemoss::App
{

namespace
{

constexpr Engine::Color BACKGROUND{0.08f, 0.08f, 0.10f, 1.0f};
constexpr Engine::Color TEXT{0.92f, 0.92f, 0.92f, 1.0f};

void AddLine(Engine::Runtime& world, Engine::GameObject* canvas, const char* name, const char* text, float top,
             float bottom, int size)
{
    Engine::GameObject* line = world.CreateObject(name, canvas);
    line->AddComponent<Engine::RectTransform>()->SetLayout({0.08f, bottom}, {0.92f, top}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* label = line->AddComponent<Engine::Text>();
    label->SetText(text);
    label->FontSize = size;
    label->MinFontSize = size / 2;
    label->Wrap = true;
    label->Alignment = Engine::TextAnchor::MiddleCenter;
    label->SetColor(TEXT);
}

} // namespace

std::unique_ptr<Engine::Runtime> MakeDamagedFilesScreen(int screenWidth, int screenHeight)
{
    Engine::RuntimeOptions options;
    options.Headless = false;
    options.ScreenWidth = screenWidth;
    options.ScreenHeight = screenHeight;
    auto world = std::make_unique<Engine::Runtime>(options);
    world->CreateObject("Main Camera")->AddComponent<Engine::Camera>()->BackgroundColor = BACKGROUND;
    Engine::GameObject* canvas = world->CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    // The title's band ends at 0.52 and the advice starts at 0.50, so the two do not overlap.
    AddLine(*world, canvas, "Title", "The game's files are damaged.", 0.62f, 0.52f, 44);
    AddLine(*world, canvas, "Advice", "Please reinstall the game.", 0.50f, 0.40f, 32);
    return world;
}

} // namespace Brindlemoss::App
