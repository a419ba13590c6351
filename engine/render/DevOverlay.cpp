/*
 * Draws a line of frame counters at the top left and, below that line's level at the right, a row
 * of fading pills for recent haptic pulses. Draw keeps nothing between calls: the fade follows
 * from now and each pulse's time, so both must come from the same clock. It only queues shapes and
 * text, so it belongs between the canvas's Begin and End.
 */
#include "engine/render/DevOverlay.h"

#include "engine/platform/Haptics.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Engine
{

namespace
{

// Seconds a pulse stays on the badge.
constexpr double PULSE_SHOWN = 0.8;

// The alpha given here is a placeholder, since Draw replaces it with the fade. Kinds without a
// case of their own share the default colour.
Color KindColor(HapticKind kind)
{
    switch (kind)
    {
        case HapticKind::Success:
            return {0.3f, 0.85f, 0.45f, 1.0f};
        case HapticKind::Warning:
            return {1.0f, 0.75f, 0.2f, 1.0f};
        case HapticKind::Failure:
            return {0.95f, 0.3f, 0.3f, 1.0f};
        case HapticKind::Selection:
            return {0.6f, 0.7f, 1.0f, 1.0f};
        default:
            return {0.85f, 0.5f, 1.0f, 1.0f};
    }
}

} // namespace

void DevOverlay::Draw(Canvas2D& canvas, TextTextureCache& texts, const RenderStats& last, double now, int width,
                      int height)
{
    // Sizes are laid out for a height of 960 and never shrink below that: 1440 gives scale 1.5 and
    // 24 pixel text, 720 still gives 1.
    const float scale = std::max(1.0f, static_cast<float>(height) / 960.0f);
    const float margin = 10.0f * scale;
    const int pixels = static_cast<int>(16.0f * scale);
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};

    char line[128];
    std::snprintf(line, sizeof(line), "%d draws  %d meshes  %d culled  %.2f ms", last.DrawCalls, last.MeshesDrawn,
                  last.MeshesCulled, last.CpuMilliseconds);
    const TextureView counters = texts.Get(line, pixels, white, TextAlign::Left);
    const float top = static_cast<float>(height) - margin;
    // The badge has a row of its own under the counters: their line grows with the numbers (a slow frame, a
    // big scene) and would otherwise run into it.
    float badgeTop = top;
    if (counters.Id)
    {
        const Vec2 size{static_cast<float>(counters.Width), static_cast<float>(counters.Height)};
        // The 8 units are 4 above and 4 below the text, matching the offset used when placing it.
        const float countersBottom = top - size.y - 8.0f * scale;
        canvas.Rect({margin, countersBottom}, {margin + size.x + 16.0f * scale, top}, {0.0f, 0.0f, 0.0f, 0.45f},
                    8.0f * scale);
        canvas.Text({margin + 8.0f * scale, top - 4.0f * scale}, counters, white);
        badgeTop = countersBottom - 6.0f * scale;
    }

    // The haptic badge: the latest pulses, newest on the left, fading out.
    const auto& pulses = Haptics::Pulses();
    float x = static_cast<float>(width) - margin;
    int shown = 0;
    // Walks from the back of the list, placing the first pill against the right margin and each
    // further one to its left. Skipped pulses do not count towards the four.
    for (auto it = pulses.rbegin(); it != pulses.rend() && shown < 4; ++it)
    {
        const double age = now - it->Time;
        if (age < 0.0 || age > PULSE_SHOWN)
        {
            continue;
        }
        // Falls evenly from 1 to 0: a pulse 0.2 seconds old has 0.75 left.
        const float fade = static_cast<float>(1.0 - age / PULSE_SHOWN);
        Color color = KindColor(it->Kind);
        color.a = fade;
        // The label is requested in plain white and faded by the tint when drawn, so the request
        // stays the same throughout the fade.
        const TextureView label = texts.Get(std::string(Haptics::KindName(it->Kind)), pixels, white, TextAlign::Left);
        const float labelWidth = label.Id ? static_cast<float>(label.Width) : 0.0f;
        // The text starts 26 units in, after the dot, which leaves 8 at the right end. Without a
        // label texture the pill holds just the dot.
        const float pillWidth = labelWidth + 34.0f * scale;
        const float pillHeight = 28.0f * scale;
        const Vec2 min{x - pillWidth, badgeTop - pillHeight};
        canvas.Rect(min, {x, badgeTop}, {0.0f, 0.0f, 0.0f, 0.45f * fade}, pillHeight / 2.0f);
        // A dot that shrinks as the pulse fades, like a ripple settling.
        const float dot = (6.0f + 4.0f * fade) * scale;
        const Vec2 dotCentre{min.x + 14.0f * scale, badgeTop - pillHeight / 2.0f};
        // A square whose corner radius equals its half side comes out as a circle.
        canvas.Rect(dotCentre - Vec2{dot}, dotCentre + Vec2{dot}, color, dot);
        canvas.Text({min.x + 26.0f * scale, badgeTop - (pillHeight - static_cast<float>(label.Height)) / 2.0f}, label,
                    {1.0f, 1.0f, 1.0f, fade});
        x = min.x - 6.0f * scale;
        ++shown;
    }
}

} // namespace Engine
