#pragma once

#include "engine/platform/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Brindlemoss::Casual::SDK
{

// Flies coin icons from where coins were won into the coin counter. Sits on a screen-wide object drawn over
// the windows; each coin is a small image under it that first bursts out around the start, then flies in and
// lands on Target, which pulses. The first coin lands after FirstLandingSeconds, when the counter's count-up
// starts (the coins are counted in by the caller, GameManager's delayed credit).
class CoinsEffectController : public Engine::Component
{
    ENGINE_COMPONENT("CoinsEffectController")
public:
    static void Reflect(Engine::TypeBuilder<CoinsEffectController>& t);

    Engine::Handle<Engine::GameObject> Target; // the coin counter's icon
    std::string CoinSprite = "icons/coin";
    int CoinsPerEffect = 10;
    float CoinSize = 44.0f;    // reference pixels
    float BurstRadius = 90.0f; // reference pixels around the start
    float BurstSeconds = 0.35f;
    float FirstLandingSeconds = 1.0f;
    float LandingIntervalSeconds = 0.06f;

    // Coins fly from an object: a UI object from its rectangle's centre, a world object from where the main
    // camera sees it.
    void Play(const Engine::GameObject* from);
    // Coins fly from a point on the screen (pixels, origin bottom left).
    void PlayFromScreenPoint(Engine::Vec2 screenPoint);

    int CoinsInFlight() const { return static_cast<int>(_coins.size()); }

    int CoinsLanded() const { return _landed; }

protected:
    void Update() override;

private:
    struct FlyingCoin
    {
        Engine::Handle<Engine::GameObject> Object;
        Engine::Vec2 Start{0.0f};
        Engine::Vec2 Burst{0.0f};
        float Age = 0.0f;
        float LandAt = 1.0f;
    };

    Engine::Vec2 ScreenPointOf(const Engine::GameObject& object) const;
    Engine::Vec2 ToLocal(Engine::Vec2 screenPoint) const;

    std::vector<FlyingCoin> _coins;
    // A stream of its own: where coins scatter must not change the game's draws (seeded runs repeat).
    Engine::Random _scatter{0x5eed};
    int _landed = 0;
    float _pulse = 0.0f;
};

} // namespace Brindlemoss::Casual::SDK
