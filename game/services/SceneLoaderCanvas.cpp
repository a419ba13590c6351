/*
 * Moves the glint along the loading bar until the scene load begins, on top of the base class's
 * own switch. Start notes when the screen came up, and Update turns the time since then into a
 * position through GlintAt, which swings from 0 to 1 and back.
 */
#include "game/services/SceneLoaderCanvas.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Brindlemoss::Services
{

void SceneLoaderCanvas::Reflect(Engine::TypeBuilder<SceneLoaderCanvas>& t)
{
    t.Field("ProgressBar", &SceneLoaderCanvas::ProgressBar)
        .Field("Delay", &SceneLoaderCanvas::Delay)
        .Field("NextSceneNameBase", &SceneLoaderCanvas::NextSceneNameBase)
        .Field("Glint", &SceneLoaderCanvas::Glint)
        .Field("GlintPeriod", &SceneLoaderCanvas::GlintPeriod);
}

float SceneLoaderCanvas::GlintAt(double seconds, float period)
{
    // Negated so that a NaN period lands here too; the glint then rests in the middle.
    if (!(period > 0.0f))
    {
        return 0.5f;
    }
    const double phase = std::fmod(std::max(seconds, 0.0), static_cast<double>(period)) / period;
    // Eased both ways, so it slows at the ends as it turns instead of jumping back.
    const double there = phase < 0.5 ? phase * 2.0 : 2.0 - phase * 2.0;
    // With a period of 2 s, 0.25 s gives a phase of 0.125, there 0.25 and a result of about 0.156.
    return static_cast<float>(there * there * (3.0 - 2.0 * there));
}

void SceneLoaderCanvas::Start()
{
    _shownAt = Engine::Time::UnscaledElapsed();
    SceneSwitcher::Start();
}

void SceneLoaderCanvas::Update()
{
    SceneSwitcher::Update();
    Engine::RectTransform* glint = Glint.Get();
    if (!glint)
    {
        return;
    }
    const bool sweeping = !LoadingOperation;
    if (glint->GetGameObject().ActiveSelf() != sweeping)
    {
        glint->GetGameObject().SetActive(sweeping);
    }
    if (sweeping)
    {
        const float at = GlintAt(Engine::Time::UnscaledElapsed() - _shownAt, GlintPeriod);
        // Anchors and pivot share one x, so without an offset the glint touches the bar's ends at
        // 0 and 1 but does not pass them.
        glint->SetAnchorMin({at, glint->AnchorMin().y});
        glint->SetAnchorMax({at, glint->AnchorMax().y});
        glint->SetPivot({at, glint->Pivot().y});
    }
}

} // namespace Brindlemoss::Services
