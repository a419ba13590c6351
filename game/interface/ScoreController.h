#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace Engine
{
// Forward declarations are enough for the handle members; the source file includes the full types
// where it calls them.
class Text;
class Slider;
class Animator;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

// The numbers of the level being played: level numbers, score, best score, and the cube progress towards the
// target as a bar and as "cubes / maximum" texts, plus a praise line. The score runs on over the levels won in a
// row and drops to 0 at a loss, and the best score is the highest such run: their labels say "streak".
class ScoreController : public Engine::Component
{
    ENGINE_COMPONENT("ScoreController")
public:
    static void Reflect(Engine::TypeBuilder<ScoreController>& t);

    Engine::Handle<Engine::Text> Score;
    Engine::Handle<Engine::Text> AdditionalScore;
    Engine::Handle<Engine::Text> BestScore;
    Engine::Handle<Engine::Text> CurLevel;
    Engine::Handle<Engine::Text> NextLevel;
    Engine::Handle<Engine::Text> AdditionalCurLevel;
    Engine::Handle<Engine::Text> AdditionalCurLevel2;
    Engine::Handle<Engine::Text> oldCurLevel;
    Engine::Handle<Engine::Text> AdditionalScore1;
    Engine::Handle<Engine::Slider> Progress;
    Engine::Handle<Engine::GameObject> ScoreProgress;
    Engine::Handle<Engine::GameObject> SemaphoreProgress;
    // Index i in this list and in IncompletedParts stands for the same chapter step; one is
    // switched on as the other is switched off.
    std::vector<Engine::Handle<Engine::GameObject>> CompletedParts;
    std::vector<Engine::Handle<Engine::GameObject>> IncompletedParts;
    Engine::Handle<Engine::Text> PraiseText;
    Engine::Handle<Engine::Animator> ScoreAnimator;
    Engine::Handle<Engine::Animator> AdditionalScoreGroup;
    Engine::Handle<Engine::Animator> PraiseAnimator;

    // Cube count behind the bar; UpdateProgress caps it at MaxSliderValue.
    int CurrentSliderValue = 0;
    // Starts at 1, so an update before the first reset still has a nonzero divisor.
    int MaxSliderValue = 1;
    bool oldLevel = false;
    // Filled by the first InitializeScore; while it is empty, PraisePlayer does nothing.
    std::vector<std::string> PraisePhrases;

    void InitializeScore(int maxProgressValue);
    void ResetData(int maxProgressValue);
    void ResetProgress(int maxProgressValue);
    void UpdateScore();
    void UpdateProgress();
    void UpdateChapterProgress();
    void UpdateAdditionalScore();
    void ShowBestScore();
    void ShowHideAdditionalInfo(bool show);
    void SetMaxProgress();

    void ShowLevelPassed() {}

    void ShowPercentCompleted() {}

    void PraisePlayer();

private:
    void ResizeScore();
    void SetProgressBar(float fraction);
    int CubesOnBall() const;
    // The score with its label ("Streak score: 120"), for the result windows: written into _labelledScore,
    // which keeps its storage from pickup to pickup.
    const std::string& LabelledScore();
    void ShowLabelledScore();

    std::string _labelledScore;

    std::string _bestScoreLocaled;
    std::string _scoreLocaled;
    std::string _levelText;
};

} // namespace Brindlemoss::Casual::SDK
