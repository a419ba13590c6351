/*
 * Animates a batch of coin images from a start point to the counter's icon. Play turns an object
 * into a screen point, PlayFromScreenPoint converts that to local coordinates and creates the
 * coins, and Update moves them by age, removes the landed ones and pulses the icon. Both ends of
 * the flight pass through ToLocal, so they share one coordinate space.
 */
#include "game/interface/CoinsEffectController.h"

#include "engine/platform/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Brindlemoss::Casual::SDK
{

namespace
{

// Fast at first, then slowing: half the time covers 0.75 of the way.
float EaseOut(float t)
{
    return 1.0f - (1.0f - t) * (1.0f - t);
}

// Slow at first, then speeding up: half the time covers 0.25 of the way.
float EaseIn(float t)
{
    return t * t;
}

} // namespace

void CoinsEffectController::Reflect(Engine::TypeBuilder<CoinsEffectController>& t)
{
    t.Field("Target", &CoinsEffectController::Target)
        .Field("CoinSprite", &CoinsEffectController::CoinSprite)
        .Field("CoinsPerEffect", &CoinsEffectController::CoinsPerEffect)
        .Field("CoinSize", &CoinsEffectController::CoinSize)
        .Field("BurstRadius", &CoinsEffectController::BurstRadius)
        .Field("BurstSeconds", &CoinsEffectController::BurstSeconds)
        .Field("FirstLandingSeconds", &CoinsEffectController::FirstLandingSeconds)
        .Field("LandingIntervalSeconds", &CoinsEffectController::LandingIntervalSeconds);
}

Engine::Vec2 CoinsEffectController::ScreenPointOf(const Engine::GameObject& object) const
{
    if (object.GetComponent<Engine::RectTransform>())
    {
        return Engine::LayoutOf(object).Screen().Center();
    }
    // A world object: where the main camera sees it (the screen's centre when it lies behind the camera).
    const Engine::Runtime& world = GetRuntime();
    const Engine::Vec2 screen(static_cast<float>(world.ScreenWidth()), static_cast<float>(world.ScreenHeight()));
    const Engine::Camera* camera = world.FindObjectOfType<Engine::Camera>();
    if (!camera)
    {
        return screen * 0.5f;
    }
    const Engine::Transform& eye = camera->GetTransform();
    const Engine::Vec3 d = object.GetTransform().Position() - eye.Position();
    const float depth = glm::dot(d, eye.Forward());
    // At a depth near zero the divisions below would blow up, and behind the camera the point
    // would come out mirrored.
    if (depth <= 0.01f)
    {
        return screen * 0.5f;
    }
    // Half the height of the view at this depth. With a field of view of 60 degrees and a depth of
    // 10 it is 10 * tan(30), about 5.77; on a 1920 by 1080 screen the half width is then about
    // 10.26.
    const float halfHeight = depth * std::tan(glm::radians(camera->FieldOfView) * 0.5f);
    const float halfWidth = halfHeight * screen.x / std::max(screen.y, 1.0f);
    const Engine::Vec2 ndc(glm::dot(d, eye.Right()) / halfWidth, glm::dot(d, eye.Up()) / halfHeight);
    // Maps -1..1 to pixels: 0 is the middle, and 0.5 on a screen 1920 wide gives 0.75 * 1920 =
    // 1440.
    return (ndc + Engine::Vec2(1.0f)) * 0.5f * screen;
}

Engine::Vec2 CoinsEffectController::ToLocal(Engine::Vec2 screenPoint) const
{
    const Engine::UiLayout layout = Engine::LayoutOf(GetGameObject());
    // The floor keeps the division below finite when the layout is scaled down to zero.
    const Engine::Vec2 scale(std::max(layout.Scale.x, 1e-4f), std::max(layout.Scale.y, 1e-4f));
    // Undoes the layout: offset first, then scale, then the rectangle's minimum corner. A
    // coordinate of 500 with offset 100, scale 2 and minimum -50 becomes 200 + 50 = 250.
    return (screenPoint - layout.Offset) / scale - layout.Local.Min;
}

void CoinsEffectController::Play(const Engine::GameObject* from)
{
    const Engine::Runtime& world = GetRuntime();
    const Engine::Vec2 centre(world.ScreenWidth() * 0.5f, world.ScreenHeight() * 0.5f);
    PlayFromScreenPoint(from ? ScreenPointOf(*from) : centre);
}

void CoinsEffectController::PlayFromScreenPoint(Engine::Vec2 screenPoint)
{
    const Engine::Vec2 start = ToLocal(screenPoint);
    for (int i = 0; i < CoinsPerEffect; ++i)
    {
        Engine::GameObject* coin = GetRuntime().CreateObject("FlyingCoin", &GetGameObject());
        auto* rect = coin->AddComponent<Engine::RectTransform>();
        rect->SetLayout(Engine::Vec2(0.0f), Engine::Vec2(0.0f), Engine::Vec2(0.5f), start, Engine::Vec2(CoinSize));
        auto* image = coin->AddComponent<Engine::Image>();
        image->Sprite = CoinSprite;
        // The coins are drawn over the windows and must not swallow taps meant for them.
        image->RaycastTarget = false;
        // Scattered round the start, so the burst reads as a handful of coins rather than one stack.
        const float angle = _scatter.NextRange(0.0f, 6.2831853f);
        const float radius = BurstRadius * _scatter.NextRange(0.35f, 1.0f);
        FlyingCoin flying;
        flying.Object = coin;
        flying.Start = start;
        flying.Burst = start + radius * Engine::Vec2(std::cos(angle), std::sin(angle));
        // With the defaults the first coin lands at 1.0 seconds and the tenth at 1.0 + 9 * 0.06 =
        // 1.54.
        flying.LandAt = FirstLandingSeconds + LandingIntervalSeconds * static_cast<float>(i);
        _coins.push_back(flying);
    }
}

void CoinsEffectController::Update()
{
    const float dt = Engine::Time::DeltaTime();
    const Engine::GameObject* target = Target.Get();
    // Where the coins fly to is only worked out while some are flying.
    const Engine::Vec2 end = target && !_coins.empty() ? ToLocal(ScreenPointOf(*target)) : Engine::Vec2(0.0f);
    for (FlyingCoin& coin : _coins)
    {
        coin.Age += dt;
        Engine::GameObject* object = coin.Object.Get();
        auto* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
        if (!rect)
        {
            continue;
        }
        Engine::Vec2 position;
        if (coin.Age < BurstSeconds)
        {
            position = glm::mix(coin.Start, coin.Burst, EaseOut(coin.Age / BurstSeconds));
        }
        else
        {
            // The flight starts at Burst, where the first phase ends, so there is no jump. The
            // first coin has 1.0 - 0.35 = 0.65 seconds for it by default; the floor avoids a
            // division by zero when LandAt is no later than BurstSeconds.
            const float flight = std::max(coin.LandAt - BurstSeconds, 0.01f);
            position = glm::mix(coin.Burst, end, EaseIn(std::clamp((coin.Age - BurstSeconds) / flight, 0.0f, 1.0f)));
        }
        rect->SetAnchoredPosition(position);
    }
    // Landed coins go; each landing makes the counter's icon pulse.
    const auto landed = std::remove_if(_coins.begin(), _coins.end(), [&](const FlyingCoin& coin) {
        // A coin whose object is already gone leaves the list too, but is not counted and gives no
        // pulse. remove_if tests each element exactly once, so the destroying and counting below
        // are not repeated.
        if (coin.Age < coin.LandAt && coin.Object)
        {
            return false;
        }
        if (Engine::GameObject* object = coin.Object.Get())
        {
            GetRuntime().Destroy(object);
            ++_landed;
            _pulse = 1.0f;
        }
        return true;
    });
    _coins.erase(landed, _coins.end());
    if (Engine::GameObject* icon = Target.Get())
    {
        // A full pulse fades in a sixth of a second, taking the icon from at most 1.25 back to 1.
        // The scale is written every frame, so a scale set on the icon elsewhere does not last.
        _pulse = std::max(0.0f, _pulse - dt * 6.0f);
        const float scale = 1.0f + 0.25f * _pulse;
        icon->GetTransform().SetLocalScale(Engine::Vec3(scale, scale, 1.0f));
    }
}

} // namespace Brindlemoss::Casual::SDK
