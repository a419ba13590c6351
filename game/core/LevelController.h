#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "game/feedback/GraphicsPresetsEnum.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{
class ChestComponent;
class FinishZoneController;
} // namespace Brindlemoss::Casual::Ball

namespace Brindlemoss::Casual::SDK
{

// The level instance on the root of every level copy: its cube target, its track animation (the whole
// level moves past the ball; starting, stopping and slowing are changes of that animation) and its set-up.
class LevelController : public Engine::Component
{
    ENGINE_COMPONENT("LevelController")
public:
    static constexpr const char* IDLE_STATE = "LevelIdle";
    static constexpr const char* MOTION_STATE = "GameRotation";

    static void Reflect(Engine::TypeBuilder<LevelController>& t);

    GraphicsPresetsEnum GraphicsPreset = GraphicsPresetsEnum::Default;
    int NeededProgression = 1;
    int ThirdStarValue = 0;
    std::vector<Engine::Handle<Ball::FinishZoneController>> FinishZones;
    int CubesMax = 406;
    int cpsSkilledGambling = 150;
    int cpsRandomGambling = 150;
    float LevelSlowingSpeed = 3.5f;
    Engine::Handle<Ball::ChestComponent> Chest;
    bool IsBonusLevel = false;

    Engine::Handle<Engine::Animator> LevelAnimator;
    bool LevelPassed = false;
    bool ChapterPassed = false;
    int CurrentChapter = 0;
    bool oldLevel = false;
    bool Initialized = false;
    bool SlowingStarted = false;

    void StopStartLevel(bool stop);
    void SetupLevelAnimationSpeed(float speed);
    void StartSlowingLevel();
    void CheckWin(int CurrentCount);
    // The track animation's event at the end of a chapter: the ball's cubes go to the removal copter.
    void ResetPlayerBetweenChapters();
    void RecheckWin() {}
    int GetProgressionPoints() const { return NeededProgression; }
    int GetMaxProgressionPoints() const { return NeededProgression; }
    int GetMaxScore() const { return NeededProgression; }
    int GetTotalAccumulatedLevel() const;
    int GetThirdValue() const { return ThirdStarValue == 0 ? NeededProgression + 60 : ThirdStarValue; }
    float GetAnimatorNormalizedTime();
    int GetCurrentActivePartIndex() const;
    float GetGamblingCubesRemoveFrequency();

    void InitializeLevel();

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Animator* Track();
    void EndIfStuckPastTrackEnd();

    static constexpr float TRACK_END_GRACE_SECONDS = 5.0f;
    float _secondsPastTrackEnd = 0.0f;
};

} // namespace Brindlemoss::Casual::SDK
