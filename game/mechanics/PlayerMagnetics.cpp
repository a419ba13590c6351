// PlayerController: the magnet's pull on free cubes, and the chapter end that sends the ball's cubes to the
// removal copter.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/CohortNames.h"
#include "game/services/ads/BrindlemossAdsManager.h"

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

namespace
{

// Pulls free cubes to the ball and, at a chapter end, flies the ball's own cubes to the copter. A
// timed booster and the always-on magnet share one speed and one radius, set by whichever was
// activated last and applied by DoMagneticsIfActive. At the chapter end a coroutine brings the
// copter and then raises RemovingCubesActive; from there RemoveCubesStep detaches cubes in groups
// and moves them, while the coroutine goes on to the praise and a possible ad. ResetMagnetics
// stops the magnets and the removal, and makes a waiting coroutine give up.
bool MagneticsEnabled()
{
    const GameManager* game = GameManager::Instance();
    return game && game->MagneticsMechanicEnabled;
}

void WaveOnPlayer(bool stop)
{
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayMagneticsWaveOnPlayer(stop);
    }
}

// Never overshoots: once the step covers the remaining distance, the target itself is returned.
// From 0 to 10 with a step of 2 the result is 2; with 1.5 left the same step lands exactly on the
// target. The zero-distance test keeps the division below valid whatever the step is.
Engine::Vec3 MoveTowards(Engine::Vec3 from, Engine::Vec3 to, float step)
{
    const Engine::Vec3 delta = to - from;
    const float distance = glm::length(delta);
    if (distance <= step || distance <= 0.0f)
    {
        return to;
    }
    return from + delta * (step / distance);
}

} // namespace

// ---- Magnets ----

void PlayerController::MagneticsActivate(float magneticsSpeed, float magneticsRadius, float magneticsTime)
{
    if (!MagneticsEnabled())
    {
        return;
    }
    _currentMagneticsSpeed = magneticsSpeed;
    _currentMagneticsRadius = magneticsRadius;
    _currentMagneticsTime = magneticsTime;
    // A booster taken while another runs starts the time afresh; what was left of the first is not
    // added.
    _magneticsTimer = 0.0f;
    _boosterMagneticsIsActive = true;
    // The booster has just overwritten the shared speed and radius, so the always-on magnet is
    // switched off here. It returns with its own values when the booster runs out.
    _alwaysMagneticsIsActive = false;
    MagneticsStarted();
}

// Writes the speed and radius that a booster also uses, so calling it during a booster would
// change that booster's pull. DoMagneticsIfActive clears the booster flag first.
void PlayerController::ActivateAlwaysMagnetics()
{
    const auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance();
    if (!mechanics || !mechanics->AlwaysMagnetEnabled)
    {
        return;
    }
    _alwaysMagneticsIsActive = true;
    _currentMagneticsRadius = mechanics->AlwaysMagnetRadius;
    _currentMagneticsSpeed = mechanics->AlwaysMagnetSpeed;
}

void PlayerController::DoMagneticsIfActive()
{
    if (!MagneticsEnabled())
    {
        return;
    }
    const float dt = Engine::Time::FixedDeltaTime();
    if (_boosterMagneticsIsActive)
    {
        _magneticsTimer += dt;
        if (_magneticsTimer >= _currentMagneticsTime)
        {
            _boosterMagneticsIsActive = false;
            // The always-on magnet, if enabled, takes over within this same step, so the pull has
            // no gap. MagneticsFinished still runs and stops the wave on the player.
            ActivateAlwaysMagnetics();
            _magneticsTimer = 0.0f;
            MagneticsFinished();
        }
    }
    if (!_boosterMagneticsIsActive && !_alwaysMagneticsIsActive)
    {
        return;
    }
    // Every physics step of the pull, straight to the engine log: one of four fixed lines, so nothing is built.
    static constexpr std::string_view MAGNETICS_LINES[2][2] = {
        {"MAGNETICS _always = False _booster = False", "MAGNETICS _always = False _booster = True"},
        {"MAGNETICS _always = True _booster = False", "MAGNETICS _always = True _booster = True"}};
    Engine::Log::Info(MAGNETICS_LINES[_alwaysMagneticsIsActive ? 1 : 0][_boosterMagneticsIsActive ? 1 : 0]);
    // Distance per physics step: a speed of 10 with a step time of 0.02 s moves each cube by up to
    // 0.2 units.
    const float step = _currentMagneticsSpeed * dt;
    for (Engine::Collider* collider : GetCollidersForMagnetics())
    {
        // A cube may go in the middle of the pull (taken by the ball, destroyed by the level): skip it.
        if (collider && !collider->GetGameObject().IsDestroyMarked())
        {
            MagneticsActionForCollider(collider->GetTransform(), GetTransform(), step);
        }
    }
}

// The result lives in a member vector that the next call writes to again, so the returned
// reference must not be kept, nor this method called while looping over it. The last argument is a
// layer mask, not a layer number: layer 8 would be bit value 256.
const std::vector<Engine::Collider*>& PlayerController::GetCollidersForMagnetics()
{
    Engine::Physics::OverlapSphere(GetTransform().Position(), _currentMagneticsRadius, _collidersForMagnetics,
                                   1u << COLLECTIBLE_LAYER);
    return _collidersForMagnetics;
}

void PlayerController::MagneticsActionForCollider(Engine::Transform& current, const Engine::Transform& target,
                                                  float step)
{
    current.SetPosition(MoveTowards(current.Position(), target.Position(), step));
}

void PlayerController::MagneticsStarted()
{
    Services::SdkLogger::Info("Magnetics started");
    WaveOnPlayer(false);
}

void PlayerController::MagneticsFinished()
{
    Services::SdkLogger::Info("Magnetics finished");
    WaveOnPlayer(true);
}

void PlayerController::ResetMagnetics()
{
    // Only the magnet state depends on the mechanic being enabled. The cube removal below is reset
    // either way, because the chapter end works without magnets.
    if (MagneticsEnabled())
    {
        _boosterMagneticsIsActive = false;
        _alwaysMagneticsIsActive = false;
        _magneticsTimer = 0.0f;
        WaveOnPlayer(true);
    }
    CubeActivationTimer = 0.0f;
    RemovingCubesActive = false;
    // A chapter end still on its way (a level that ended just after one) does not reach into the next level.
    ++_chapterEndSerial;
}

// ---- The chapter end ----

void PlayerController::ResetPlayerBetweenChapters()
{
    StartCoroutine(DelayedCubesReset());
}

Engine::Routine PlayerController::DelayedCubesReset()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        co_return;
    }
    Engine::Handle<GameManager> gameHandle(game);
    const int serial = _chapterEndSerial;
    // Must be asked after every wait, before the game is touched again. The handle turns null if
    // the manager is destroyed, and a reset changes the serial: a routine started at serial 3
    // stops at its next check once the serial is 4.
    auto cancelled = [&] { return !gameHandle || serial != _chapterEndSerial; };
    co_await Engine::WaitSeconds{game->CubesDestroyDelayBeforeCopterSpawn};
    if (cancelled())
    {
        co_return;
    }
    if (auto* particles = SDK::ParticleController::Instance())
    {
        CurrentDestroyCopter = particles->PlayRemoveCubes();
    }
    co_await Engine::WaitSeconds{gameHandle->CubesDestroyDelayBeforeStartMovingCubes};
    if (cancelled())
    {
        co_return;
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->CopterVibration(true, false);
    }
    ForceDecreaseSize = true;
    // From here RemoveCubesStep does the work alongside this routine. The copter was requested
    // earlier, since the cubes need it as their new parent and target.
    RemovingCubesActive = true;
    if (AttractionController* holder = Attraction.Get())
    {
        holder->ResetRadiuses(true);
    }
    co_await Engine::WaitSeconds{gameHandle->CubesDestroyDelayBetweenStartMovingAndGuiImage};
    if (cancelled())
    {
        co_return;
    }
    if (SDK::GuiController* gui = gameHandle->Gui.Get())
    {
        gui->ChapterCompletePraise();
    }
    co_await Engine::WaitSeconds{1.15f};
    if (cancelled() || !Services::BrindlemossAdsManager::IsInterstitialAvailable())
    {
        co_return;
    }
    const std::string cohort = Services::BrindlemossAbTestManager::GetPlayerCohort();
    bool show = false;
    if (cohort == Services::CohortNames::COMPOSITE_LEVELS_30)
    {
        show = true;
    }
    else if (cohort == Services::CohortNames::COMPOSITE_LEVELS_45)
    {
        // Counted only for this cohort and only when an ad is available, because the return above
        // comes first. Starting from 0, the first such gate gives 1 and no ad, the second gives 2
        // and shows one.
        gameHandle->PassedGates += 1;
        show = gameHandle->PassedGates % 2 == 0;
    }
    if (show)
    {
        gameHandle->PauseLevel(true);
        gameHandle->ShowInterstitial();
    }
}

void PlayerController::RemoveCubesStep(float dt)
{
    if (!RemovingCubesActive)
    {
        return;
    }
    const GameManager* game = GameManager::Instance();
    AttractionController* holder = Attraction.Get();
    if (!game || !holder)
    {
        RemovingCubesActive = false;
        return;
    }
    // Counted anew on each step, so the branch below ends by itself once the last cube has been
    // given a new parent.
    const int onBall = static_cast<int>(holder->GetGameObject().ChildCount());
    if (onBall > 0)
    {
        // One group leaves each time the delay is exceeded. With 12 cubes and groups of 5, the
        // sends are 5, 5 and 2; on the last one the group size covers all that remain, so the
        // vibration stops while those cubes are still flying.
        if (CubeActivationTimer > game->CubesDestroyDelayBetweenGroupActivation)
        {
            CubeActivationTimer = 0.0f;
            const int group = game->CubesDestroyCubesInGroup;
            const int send = group < onBall ? group : onBall;
            for (int i = 0; i < send; ++i)
            {
                SendCubeToCopter();
            }
            if (group >= onBall)
            {
                if (auto* vibration = SDK::VibrationController::Instance())
                {
                    vibration->CopterVibration(false, false);
                }
            }
        }
        CubeActivationTimer += dt;
        MoveCubesInFlight(dt);
        return;
    }
    // The timer went back to zero with the last group, so it now measures the time since then.
    // Cubes in flight keep moving until it passes this delay.
    if (CubeActivationTimer > game->CubesDestroyDelayAfterLast)
    {
        RemovingCubesActive = false;
        return;
    }
    CubeActivationTimer += dt;
    MoveCubesInFlight(dt);
}

// Relies on the caller for a live Attraction; RemoveCubesStep checks it before calling.
void PlayerController::SendCubeToCopter()
{
    AttractionController* holder = Attraction.Get();
    Engine::GameObject& cubes = holder->GetGameObject();
    if (cubes.ChildCount() == 0)
    {
        return;
    }
    const int pick = Engine::Random::Range(0, static_cast<int>(cubes.ChildCount()));
    Engine::GameObject& cube = cubes.Child(static_cast<size_t>(pick));
    cube.SetParent(CurrentDestroyCopter.Get(), true);
    const GameManager* game = GameManager::Instance();
    // Destruction is scheduled at departure, not on arrival, so the delay has to cover the flight.
    // The list keeps only a handle, which MoveCubesInFlight drops once the cube is gone.
    GetRuntime().Destroy(&cube, game ? game->CubesDestroyDelayForDestroy : 0.0f);
    CubesMovingToCopter.emplace_back(&cube);
}

void PlayerController::MoveCubesInFlight(float dt)
{
    Engine::GameObject* copter = CurrentDestroyCopter.Get();
    const GameManager* game = GameManager::Instance();
    // Without a copter the cubes stop where they are, but their scheduled destruction still
    // removes them.
    if (!copter || !game)
    {
        return;
    }
    const Engine::Vec3 copterAt = copter->GetTransform().Position();
    // The height comes from the copter's first child when it has one, and z is fixed at 0. A
    // copter at (4, 10, 7) whose child is at height 8 gives the target (4, 8, 0). It is worked out
    // on each step, so the cubes follow a moving copter.
    const float y = copter->ChildCount() > 0 ? copter->Child(0).GetTransform().Position().y : copterAt.y;
    const Engine::Vec3 target{copterAt.x, y, 0.0f};
    const float step = game->CubesDestroyMovingToCopterSpeed * dt;
    // Cubes whose time is up are gone: drop them from the list as the pass meets them.
    std::erase_if(CubesMovingToCopter, [](const Engine::Handle<Engine::GameObject>& cube) { return !cube; });
    for (const auto& handle : CubesMovingToCopter)
    {
        if (Engine::GameObject* cube = handle.Get())
        {
            MoveCubeToCopter(cube->GetTransform(), target, step);
        }
    }
}

void PlayerController::MoveCubeToCopter(Engine::Transform& current, Engine::Vec3 target, float step)
{
    current.SetPosition(MoveTowards(current.Position(), target, step));
}

} // namespace Brindlemoss::Casual::Ball
