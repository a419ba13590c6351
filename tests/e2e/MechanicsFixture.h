#pragma once

#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneFile.h"

#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/NewMover.h"

#include <string>
#include <vector>

// The real main scene with test levels, and the pieces of the player the mechanics tests look at.
class MechanicsFixture : public GameFixture
{
public:
    using PlayerController = Brindlemoss::Casual::Ball::PlayerController;
    using AttractionController = Brindlemoss::Casual::Ball::AttractionController;
    using LevelController = Brindlemoss::Casual::SDK::LevelController;

    static constexpr Engine::Vec2 SCREEN_CENTRE{270.0f, 480.0f};

    // Serves each level text under its name and loads the main scene with them as the catalogue.
    GameManager& StartLevels(const std::vector<std::pair<std::string, std::string>>& levels,
                             float frameSeconds = 1.0f / 60.0f)
    {
        std::vector<std::string> names;
        for (const auto& [name, text] : levels)
        {
            TestLevels::Put(name, text);
            names.push_back(name);
        }
        Open(frameSeconds);
        return StartMainScene(names);
    }

    // Rebuilds the current catalogue entry from new text, as a fresh attempt (no lowered target), ready to start.
    void ReplaceLevel(const std::string& name, const std::string& text)
    {
        TestLevels::Put(name, text);
        Game().ChangedLevelMaximum = 1;
        Game().NextLevel(true, false, false);
        // As the interface does after a level: the main screen is back and a tap starts.
        Game().Gui->ShowHideMainScreen(true);
        H().Step();
    }

    GameManager& Game() { return *GameManager::Instance(); }

    PlayerController& Player() { return *Game().CurrentPlayerController; }

    AttractionController& Holder() { return *Player().Attraction; }

    LevelController& Level() { return *Game().CurrentLevelController; }

    Engine::GameObject& Root() { return *Game().PlayerRoot; }

    Engine::Rigidbody& BallBody() { return *Player().GetGameObject().GetComponent<Engine::Rigidbody>(); }

    Engine::SphereCollider& BallSphere() { return *Player().GetGameObject().GetComponent<Engine::SphereCollider>(); }

    Engine::Animator& BallAnimator() { return *Player().PlayerAnimator; }

    Engine::Animator& Track() { return *Game().CurrentLevelGO->GetComponent<Engine::Animator>(); }

    // The start press on the screen-wide joystick, made as a person makes it: once the main screen has finished
    // appearing (a press while it fades in after a restart does not start the level).
    void TapToStart()
    {
        const auto* gui = Game().Gui.Get();
        ASSERT_TRUE(H().StepUntil([gui] { return !gui || gui->MainScreenSettled(); }, 2.0f))
            << "the main screen never finished appearing";
        H().Tap(SCREEN_CENTRE);
    }

    int Particles(const std::string& what) const
    {
        const auto& history = Brindlemoss::Casual::SDK::ParticleController::Instance()->History();
        return static_cast<int>(std::count(history.begin(), history.end(), what));
    }

    bool Particle(const std::string& what) const { return Particles(what) > 0; }

    int Pulses(const std::string& kind) const
    {
        int count = 0;
        for (const auto& pulse : Brindlemoss::Casual::SDK::VibrationController::Instance()->Pulses())
        {
            count += pulse.Kind == kind ? 1 : 0;
        }
        return count;
    }

    // A fresh cube from the track template, lying in the level.
    Engine::GameObject* NewCube() { return Engine::Instantiate("track/Cube", Game().CurrentLevelGO.Get()); }
};
