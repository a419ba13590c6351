/*
 * Measures a smoothed frame time and writes it to a label while a toggle is on. Activate copies
 * the toggle's state and clears the average, Update feeds the average, and LateUpdate shows or
 * hides the label, lays it out and sets its text. The layout is worked out again each frame, so it
 * follows a change of screen size or canvas scale.
 */
#include "game/services/FrameRateCounterComponent.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace Brindlemoss::Services
{

void FrameRateCounterComponent::Reflect(Engine::TypeBuilder<FrameRateCounterComponent>& t)
{
    t.Field("_toggle", &FrameRateCounterComponent::_toggle).Field("_label", &FrameRateCounterComponent::_label);
    t.Event("Activate", &FrameRateCounterComponent::Activate);
}

void FrameRateCounterComponent::Activate()
{
    deltaTime = 0.0f;
    const Engine::Toggle* toggle = _toggle.Get();
    // A missing toggle counts as off.
    IsActive = toggle && toggle->IsOn;
}

std::string FrameRateCounterComponent::ReadoutText(float smoothedSeconds, float frameSeconds)
{
    // The frame time as the shortest text that reads back as the same number.
    char frame[32];
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library has no floating-point to_chars: the fewest digits that read back.
    for (int digits = 1; digits <= 9; ++digits)
    {
        // Nine significant digits are enough for a float to read back unchanged, so the loop has
        // its match by the last pass at the latest.
        std::snprintf(frame, sizeof frame, "%.*g", digits, static_cast<double>(frameSeconds));
        if (std::strtof(frame, nullptr) == frameSeconds)
        {
            break;
        }
    }
#else
    // One byte of the buffer is held back for the terminator, which to_chars does not write.
    const auto end = std::to_chars(frame, frame + sizeof frame - 1, frameSeconds).ptr;
    *end = '\0';
#endif
    // A smoothed time of 0.02 s and a frame of 0.025 s give "20.0 ms (50 fps  0.025)".
    char line[96];
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps  %s)", smoothedSeconds * 1000.0f, 1.0f / smoothedSeconds,
                  frame);
    return line;
}

void FrameRateCounterComponent::Update()
{
    if (IsActive)
    {
        // Moves the average a tenth of the way to the new frame time. Starting from 0 with steady
        // 16 ms frames it goes 1.6 ms, 3.04 ms and so on, so the readout needs some frames to
        // settle. Unscaled time keeps the game's time scale out of the figure.
        deltaTime += (Engine::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
    }
}

void FrameRateCounterComponent::LateUpdate()
{
    Engine::Text* label = _label.Get();
    if (!label)
    {
        return;
    }
    label->GetGameObject().SetActive(IsActive);
    if (!IsActive)
    {
        return;
    }
    // A line at the top of the screen, a fiftieth of the screen's height tall, in screen pixels.
    const int h = GetRuntime().ScreenHeight() * 2 / 100;
    const Engine::Canvas* canvas = Engine::Canvas::CanvasOf(label->GetGameObject());
    // Sizes on a canvas are in its own units, so pixels are divided by its scale: a screen 1080
    // high gives h = 21, which at scale 1.5 is 14 units. Without a canvas or a positive scale, 1
    // is used.
    const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
    if (auto* rect = label->GetGameObject().GetComponent<Engine::RectTransform>())
    {
        // The anchors span the whole top edge, so a width delta of 0 means full screen width.
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({1.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
        rect->SetSizeDelta({0.0f, static_cast<float>(h) / scale});
    }
    // On a screen under 50 pixels high h is 0, so the font size is held at 1 or more.
    label->FontSize = std::max(1, static_cast<int>(static_cast<float>(h) / scale));
    label->SetText(ReadoutText(deltaTime, Engine::Time::UnscaledDeltaTime()));
}

} // namespace Brindlemoss::Services
