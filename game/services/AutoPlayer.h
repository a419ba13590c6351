#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine
{
class Button;
class GameObject;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{
class AdsChestsWindowController;
class GuiController;
class PrizeMachineWindowController;
} // namespace Brindlemoss::Casual::SDK

namespace Brindlemoss::Services
{

// The built-in player. It plays through the same input a person uses: it looks at what lies on the track in
// front of the ball, drags a finger to steer towards cubes and away from walls, taps to start, and moves on
// after each level as the interface offers. One result line per finished level goes to the line sink.
class AutoPlayer : public Engine::Component
{
    ENGINE_COMPONENT("AutoPlayer")
public:
    struct LevelResult
    {
        int Level = 0;
        std::string Template;
        bool Bonus = false;
        bool Won = false;
        int Reason = 0;
        int Cubes = 0;
        int Target = 0;
        int Coins = 0;
        int Reward = 0;
        // Coins held once the level's bookkeeping (and any daily, chest or prize coins since) is done.
        int Bank = 0;
        // Skins owned at that same moment.
        int Skins = 0;
        double SimSeconds = 0.0;
    };

    // Levels to play; 0 plays on forever. A lost level that is revived counts again when its revival ends.
    int LevelsToPlay = 0;
    // Accept every rewarded offer and watch its video to the end (true), or decline them all (false).
    // Interstitials are always closed through their close button, once it shows.
    bool TakeRewardedOffers = false;
    // When taking offers, the share of them taken: 1 takes every one; below 1 each offer is taken or let go by a
    // draw on the seed, the levels played so far and the offer, so the same seed lets the same offers go. A
    // video once asked for is watched to its end.
    float OfferShare = 1.0f;
    // How far ahead the player looks, in world units along the track.
    float LookAhead = 9.0f;
    // Pixels a second a finger moves at most (a quick, human swipe), whatever the frame rate.
    float MaxDragPixelsPerSecond = 1680.0f;
    // 0 (a careless player) .. 1 (the best it plays): how late it reacts to what it sees, how far ahead it
    // looks, how quick and how steady its finger is. All of it goes through the same touches.
    float Skill = 1.0f;
    // Seeds the unsteadiness of the finger: the same seed and skill give the same touches.
    uint32_t Seed = 0;
    // Called with each finished level, and once with everything when the last level is done.
    std::function<void(const LevelResult&)> OnLevel;
    std::function<void()> OnFinished;

    int LevelsPlayed() const { return _played; }

    // The JSON line of a result, as --autoplay prints it.
    static std::string ToJsonLine(const LevelResult& result);
    // Whether a person could press the button now: shown in full, interactable, and not behind a group that
    // takes no input.
    static bool CanPress(const Engine::Button& button);

    // A thing on the track as the lanes are scored, once judged: where it lies across (X) and ahead (Dz), how close
    // across a lane must pass for it to count (Reach: nothing farther off), what it adds to that lane (Value) and
    // how far across the ball gets in time for it (InTimeAcross: a lane farther off gets less of a thing close
    // ahead). A hop pad counts in full, where the ball's way across to the lane comes nearest to it when it cannot
    // get past it in time.
    struct LaneMark
    {
        bool HopPad = false;
        float X = 0.0f;
        float Dz = 0.0f;
        float Reach = 0.0f;
        float Value = 0.0f;
        float InTimeAcross = 0.0f;
    };

    // The lane the player steers for, between left and right (lanes a tenth apart from left) with the ball at
    // current: the one scoring best, moving costing a little. Each lane's score goes to scores when asked.
    static float BestLane(const std::vector<LaneMark>& marks, float left, float right, float current,
                          std::vector<float>* scores = nullptr);
    // Taps the named button (under root, or anywhere) if it is on screen and pressable, the first found depth first
    // where several are; true when tapped. The tap reaches the game at the next frame: what is on screen holds for
    // the rest of this update.
    bool PressButton(const std::string& name, Engine::GameObject* root = nullptr);
    // What the player makes of the track in front of the ball now (and of walls still alongside it, until they
    // have passed): a mark for each thing worth something to a lane.
    void SeeTrack(std::vector<LaneMark>& marks) const;

protected:
    // After every other component has updated: the player sees the frame as it ends, as a person sees the
    // screen, whichever scene it was made in.
    void LateUpdate() override;

private:
    enum class Phase
    {
        WaitingForLevel,
        Playing,
        Ended,
        Finishing,
        Done,
    };

    void Steer();
    float ChooseLane() const;
    // Seconds between seeing the track and the finger acting on it.
    float ReactionDelay() const;
    // How far the finger strays from where it means to be this frame, units across the track.
    float Wobble(float dt);
    float NextUniform(); // -1 .. 1, from the player's own generator
    void ReleaseFinger();
    // Answers a consent screen that is up: ticks the box, then presses OK. True while it is busy with one.
    bool AnswerConsent();
    void FinishLevel();
    // Deals with an advertisement covering the screen as a person would; true while one does.
    bool HandleAdOnScreen();
    // Moves on from the result window: the offer first when taking offers, else continue or restart; true when
    // it pressed something.
    bool AnswerResult(Casual::SDK::GuiController& gui);
    void BeginLevel(Casual::SDK::GuiController& gui);
    // Answers the daily calendar, the ads chest and the prize machine as a person would, one tap at a time; true
    // when it pressed something.
    bool AnswerMetaWindows();
    // Whether the player takes the rewarded offer behind the named button now; asked every frame the offer is
    // up, it gives the same answer until an offer is taken or a level ends.
    bool TakesOffer(std::string_view button) const;

    Phase _phase = Phase::WaitingForLevel;
    int _played = 0;
    bool _fingerDown = false;
    int64_t _fingerId = 0;
    int _planCountdown = 0;
    float _targetLane = 0.0f;
    // Lanes decided but not yet acted on (a slow player's reaction), oldest first: (time seen, lane).
    std::deque<std::pair<double, float>> _decisions;
    float _wobble = 0.0f;
    float _wobbleGoal = 0.0f;
    float _wobbleTimer = 0.0f;
    uint64_t _rng = 0;
    bool _rngSeeded = false;
    Engine::Vec2 _finger{0.0f};
    double _levelStart = 0.0;
    double _endedAt = 0.0;
    double _nextAnswerAt = 0.0;
    float _startDelay = 0.5f;
    bool _offerTaken = false;
    bool _prizeTaken = false;
    bool _freeCoinsTried = false;
    bool _freeCoinsPressed = false;
    int _offersTaken = 0;
    float _consentPause = 0.0f;
    bool _consentSeen = false;
    bool _levelSeenRunning = false;
    // Whether the canvases a touch can reach have been looked up in this update.
    bool _touchableTreesGathered = false;
    // The scene's one ads chest window and one prize machine window, looked for once and not on every frame.
    Engine::Handle<Casual::SDK::AdsChestsWindowController> _chestsWindow;
    Engine::Handle<Casual::SDK::PrizeMachineWindowController> _machineWindow;
    LevelResult _current;
};

} // namespace Brindlemoss::Services
