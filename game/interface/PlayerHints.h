#pragma once

#include "engine/scene/GameObject.h"

#include "game/core/GenericMBSingletone.h"

#include <array>
#include <string>
#include <vector>

namespace Engine
{
class Animator;
class Text;
} // namespace Engine

namespace Brindlemoss::Casual::Ball
{
class CopterController;
class GateController;
} // namespace Brindlemoss::Casual::Ball

namespace Brindlemoss::Casual::SDK
{

class LevelController;

// What a run means, said to the player in words: a hint the first time each idea of the track shows up (the cube
// target on the counter of level 1, a copter, a chapter end, a closed gate), each once for good; why a level was
// lost, in the lose window; what a lost run costs (its coins), once; and that a retry asks for fewer cubes. It
// watches the game each frame and changes nothing in it.
//
// Scene fields: "HintWindows" (one animator with "ShowWindow"/"HideWindow" per hint, in the order of Hint),
// "CubesHintText" and "GateHintText" (the two hints with a number in them), "LoseCause" (the lose window's
// cause line), "CoinsNote" (the lose window's coins line, shown once), "TargetNotice" (the start screen's
// lowered-target line).
class PlayerHints : public GenericMBSingletone<PlayerHints>
{
    ENGINE_COMPONENT("PlayerHints")
public:
    enum class Hint
    {
        Cubes,
        Copter,
        Chapter,
        Gate,
    };
    static constexpr size_t HINT_COUNT = 4;

    enum class LossCause
    {
        None,
        Obstacle,
        Fell,
        TooFewCubes,
    };

    // Keys of the preferences store, 1 once the hint or the note was shown.
    static constexpr std::array<const char*, HINT_COUNT> HINT_SHOWN_KEYS{"hint_cubes", "hint_copter", "hint_chapter",
                                                                         "hint_gate"};
    static constexpr const char* COINS_NOTE_SHOWN_KEY = "note_coins_kept";
    // How long a hint stays up, in seconds of play.
    static constexpr float HINT_SECONDS = 4.0f;
    // How far ahead of the ball, in world units, a copter or a gate counts as in sight.
    static constexpr float SIGHT_DISTANCE = 20.0f;

    static void Reflect(Engine::TypeBuilder<PlayerHints>& t);

    std::vector<Engine::Handle<Engine::Animator>> HintWindows;
    Engine::Handle<Engine::Text> CubesHintText;
    Engine::Handle<Engine::Text> GateHintText;
    Engine::Handle<Engine::Text> LoseCause;
    Engine::Handle<Engine::GameObject> CoinsNote;
    Engine::Handle<Engine::Text> TargetNotice;

    // Why the level just lost was lost, from how it ended.
    static LossCause CauseOfLastLoss();
    // Writes the lose window's cause line and, the first time a lost run had picked up coins, its coins line;
    // called as the lose window comes up.
    void ShowLoseDetails();
    // The same lines for a given cause, with or without the coins line (no store write).
    void WriteLoseDetails(LossCause cause, bool coinsNote);

    // Shows a hint now, whether or not it was shown before (nothing is stored); it hides after HINT_SECONDS.
    void ShowHint(Hint hint);

    // The hint on screen, or -1.
    int ShownHint() const { return _showing; }

    bool WasShown(Hint hint) const { return _shown[static_cast<size_t>(hint)]; }

protected:
    void Start() override;
    void Update() override;

private:
    // Shows the hint if it was never shown, and stores that it was.
    void ShowOnce(Hint hint);
    void HideHint();
    void WriteNumberHints();
    void WriteNumberHints(int target);
    // Finds the copters and the gate of a newly placed level.
    void ScanLevel(LevelController* level);
    void WatchTrack(const LevelController& level);
    void UpdateTargetNotice(const LevelController* level, int target);

    std::array<bool, HINT_COUNT> _shown{};
    int _showing = -1;
    float _showLeft = 0.0f;
    Engine::Handle<LevelController> _level;
    std::vector<Engine::Handle<Ball::CopterController>> _copters;
    Engine::Handle<Ball::GateController> _gate;
    int _numbersFor = -1;
    int _noticeTarget = -1;
};

} // namespace Brindlemoss::Casual::SDK
