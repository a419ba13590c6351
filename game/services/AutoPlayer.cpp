#include "game/services/AutoPlayer.h"

#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/GameStartHelper.h"
#include "game/core/LevelController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/CollectibleMagneticsComponent.h"
#include "game/mechanics/MultipleCollectibleTrigger.h"
#include "game/mechanics/NewMover.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/AdsChestsWindowController.h"
#include "game/meta/DailyWindowController.h"
#include "game/meta/PrizeMachineWindowController.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/BrindlemossGDPRCanvas.h"
#include "game/services/ads/MopubAdsManager.h"

#include "sdk/ads/AdMediation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

namespace Brindlemoss::Services
{

using Casual::SDK::GameManager;
using Services::MopubAdsManager;

namespace
{

constexpr float LANE_STEP = 0.1f;
constexpr float BALL_RADIUS = 0.3f; // at the player root's normal scale
constexpr float HALF_CUBE = 0.06f;
constexpr float HOP_PAD_HALF_DEPTH = 0.2f;
constexpr float FINGER_Y = 320.0f;
constexpr int PLAN_EVERY_FRAMES = 3;
constexpr float SCREEN_MARGIN = 40.0f;
// After a level ends the player waits about as long as a person reading the result would.
constexpr double RESULT_PAUSE_SECONDS = 1.5;
constexpr float FREE_COINS_LOOK_SECONDS = 2.0f;
constexpr double ANSWER_PAUSE_SECONDS = 0.6;
// A person reads the consent screen before ticking, and looks again before pressing OK.
constexpr float CONSENT_READING_SECONDS = 1.0f;
constexpr float CONSENT_TICK_PAUSE_SECONDS = 0.4f;
// The careless end of the skill range: a person who reacts late, looks only a few units ahead and whose finger
// wanders. Skill 1 reacts at once, looks the full look-ahead and holds the finger where it means to.
constexpr float SLOWEST_REACTION_SECONDS = 0.3f;
constexpr float NEAREST_LOOK_FRACTION = 0.45f;
constexpr float WIDEST_WOBBLE = 0.26f;
constexpr float SLOWEST_SWIPE_FRACTION = 0.55f;
constexpr int SLOWEST_PLAN_EVERY_FRAMES = 9;
// How far off a careless player judges where a group of cubes lies across the track (half that for walls).
constexpr float WIDEST_MISJUDGEMENT = 0.5f;

// A stable number for a thing on the track, so that it is misjudged the same way each time it is looked at
// and in every run with the same seed: a group of cubes by its group's name, anything else by its own. The
// name is given in parts, read one after the other as one string.
uint64_t Hash(std::initializer_list<std::string_view> name, uint32_t seed)
{
    uint64_t h = 1469598103934665603ull ^ seed;
    for (const std::string_view part : name)
    {
        for (const char c : part)
        {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    h ^= h >> 29;
    return h * 0xBF58476D1CE4E5B9ull;
}

// -1 .. 1 from a hash.
float Unit(uint64_t h)
{
    return static_cast<float>(static_cast<double>(h >> 11) / static_cast<double>(1ull << 53)) * 2.0f - 1.0f;
}

// What the player makes of one thing seen on the track.
struct Sighting
{
    enum class Kind
    {
        Cube,
        Coin,
        Magnet,
        Wall,
        HopPad,
    };
    Kind What;
    float X;
    float Dz;
    float HalfWidth;
    int Cubes = 0; // a hop pad: the cubes it would make jump away

    // The part of its worth that does not depend on the lane, for a ball of the given radius (it grows with the
    // player root's size pulses); false for a thing worth nothing to any lane.
    bool Judge(float radius, AutoPlayer::LaneMark& mark) const
    {
        const float dz = Dz;
        mark.HopPad = What == Kind::HopPad;
        mark.X = X;
        mark.Dz = dz;
        mark.InTimeAcross = dz * 0.35f + 0.2f;
        if (What == Kind::Wall)
        {
            // The nearest wall matters most: with two walls ahead the lane that clears the first one wins.
            mark.Reach = HalfWidth + radius + 0.08f;
            mark.Value = -100.0f * (8.0f - std::max(dz, 0.0f));
            return dz < 7.0f;
        }
        if (What == Kind::HopPad)
        {
            // Rolling over it makes its cubes jump out of reach just as the ball comes: go round it, and cut in
            // only once the ball is clear of it (the pad's half depth and the ball's radius behind).
            mark.Reach = HalfWidth + radius + 0.05f;
            mark.Value = -static_cast<float>(Cubes) / (1.0f + 0.25f * std::max(dz, 0.0f));
            return dz > -(HOP_PAD_HALF_DEPTH + radius + 0.05f) && dz < 6.0f;
        }
        const float nearness = 1.0f / (1.0f + 0.25f * dz);
        switch (What)
        {
            case Kind::Cube:
                mark.Reach = radius + HALF_CUBE;
                mark.Value = nearness;
                break;
            case Kind::Magnet:
                // A magnet brings in the cubes around it: worth a few cubes.
                mark.Reach = radius + 0.2f;
                mark.Value = 3.0f * nearness;
                break;
            default:
                mark.Reach = 0.45f;
                mark.Value = 0.6f * nearness;
                break;
        }
        return !(dz < 0.2f); // passing it already: too late to reach
    }
};

// The first lane at or after from (lanes rising from left to right) for which before(lane) no longer holds, where
// before holds for a run of lanes from the left and then for none; from is only where the search starts.
template <class Before>
size_t FirstLaneNotBefore(const std::vector<float>& lanes, float from, Before&& before)
{
    const size_t count = lanes.size();
    // Not a number, or to the left of every lane: the search starts at the first.
    size_t l =
        from > 0.0f ? (from < static_cast<float>(count) ? static_cast<size_t>(static_cast<int>(from)) : count) : 0;
    while (l > 0 && !before(lanes[l - 1]))
    {
        --l;
    }
    while (l < count && before(lanes[l]))
    {
        ++l;
    }
    return l;
}

// What a collider's object is to the player: the components that make it a thing to steer for or away from, first
// found in this order. They stay the same while the collider lives and its object keeps the same components, so
// they are looked up once a collider and kept by its handle (a slot for each of the few hundred colliders that can
// be in front of the ball at a time; two sharing a slot take turns). What they say now (a magnet used, a wall
// that ends the level) is read from them at each look.
struct TrackThing
{
    Engine::HandleId Collider;
    uint32_t ComponentsVersion = 0;
    bool Cube = false;
    bool Coin = false;
    const Casual::Ball::CollectibleMagneticsComponent* Magnet = nullptr;
    const Casual::Ball::MultipleCollectibleTrigger* Hop = nullptr;
    const Casual::SDK::GameEndHelper* End = nullptr;
};

const TrackThing& ThingOf(const Engine::Collider& collider)
{
    static thread_local std::array<TrackThing, 512> kept;
    const Engine::GameObject& object = collider.GetGameObject();
    const Engine::HandleId id = collider.GetHandleId();
    TrackThing& thing = kept[id.Index % kept.size()];
    if (thing.Collider != id || thing.ComponentsVersion != object.ComponentsVersion())
    {
        thing.Collider = id;
        thing.ComponentsVersion = object.ComponentsVersion();
        thing.Cube = object.GetComponent<Casual::Ball::CollectibleController>() != nullptr;
        thing.Coin = object.GetComponent<Casual::Ball::CollectibleItemTrigger>() != nullptr;
        thing.Magnet = object.GetComponent<Casual::Ball::CollectibleMagneticsComponent>();
        thing.Hop = object.GetComponent<Casual::Ball::MultipleCollectibleTrigger>();
        thing.End = object.GetComponent<Casual::SDK::GameEndHelper>();
    }
    return thing;
}

// Where a touch can land: the root canvases a raycast walks now, and the objects above them. A touch's receiver
// is the object it hits or one above that, so a button anywhere else is never the receiver of a touch: the search
// for buttons leaves out the rest of the world (the level's thousands of objects) without changing what it finds.
struct TouchableTrees
{
    std::vector<const Engine::GameObject*> Canvases;
    std::vector<const Engine::GameObject*> Above;

    // The objects a search for buttons under one root (nullptr: every scene's roots) reads the names of, depth
    // first: those active and where a touch can land. Nothing on screen changes within an update (touches only
    // queue up until the next frame), so another search under the same root in the same update reads them here.
    struct Searched
    {
        const Engine::GameObject* Root = nullptr;
        std::vector<const Engine::GameObject*> Objects;
    };

    std::vector<Searched> Searches;
    size_t SearchCount = 0;

    void Gather(const Engine::Runtime& runtime)
    {
        Canvases.clear();
        Above.clear();
        SearchCount = 0;
        for (const Engine::Canvas* canvas : Engine::Canvas::RootCanvasesInDrawOrder(runtime))
        {
            Canvases.push_back(&canvas->GetGameObject());
            for (const Engine::GameObject* o = canvas->GetGameObject().Parent(); o; o = o->Parent())
            {
                Above.push_back(o);
            }
        }
    }

    bool IsCanvas(const Engine::GameObject& object) const
    {
        return std::find(Canvases.begin(), Canvases.end(), &object) != Canvases.end();
    }

    bool IsAbove(const Engine::GameObject& object) const
    {
        return std::find(Above.begin(), Above.end(), &object) != Above.end();
    }

    // Whether object lies inside one of the canvases (itself one, or below one).
    bool Contains(const Engine::GameObject& object) const
    {
        for (const Engine::GameObject* o = &object; o; o = o->Parent())
        {
            if (IsCanvas(*o))
            {
                return true;
            }
        }
        return false;
    }

    // The objects a search under root reads, found the first time it is searched in this update.
    const std::vector<const Engine::GameObject*>& Under(const Engine::Runtime& runtime, const Engine::GameObject* root)
    {
        for (size_t i = 0; i < SearchCount; ++i)
        {
            if (Searches[i].Root == root)
            {
                return Searches[i].Objects;
            }
        }
        if (SearchCount == Searches.size())
        {
            Searches.emplace_back();
        }
        Searched& search = Searches[SearchCount++];
        search.Root = root;
        search.Objects.clear();
        if (root)
        {
            Reach(*root, root->Parent() && Contains(*root->Parent()), search.Objects);
        }
        else
        {
            for (const auto& scene : runtime.Scenes())
            {
                for (size_t i = 0; i < scene->RootCount(); ++i)
                {
                    Reach(scene->Root(i), false, search.Objects);
                }
            }
        }
        return search.Objects;
    }

    // The active objects under object (itself included) that a touch could reach, depth first. inCanvas: object's
    // parent lies inside one of the canvases. An inactive object, and everything under it, is passed over before
    // it is entered.
    void Reach(const Engine::GameObject& object, bool inCanvas, std::vector<const Engine::GameObject*>& out) const
    {
        if (object.ActiveInHierarchy())
        {
            ReachActive(object, inCanvas, out);
        }
    }

    void ReachActive(const Engine::GameObject& object, bool inCanvas, std::vector<const Engine::GameObject*>& out) const
    {
        inCanvas = inCanvas || IsCanvas(object);
        if (!inCanvas && !IsAbove(object))
        {
            return;
        }
        out.push_back(&object);
        const size_t children = object.ChildCount();
        for (size_t i = 0; i < children; ++i)
        {
            const Engine::GameObject& child = object.Child(i);
            if (child.ActiveInHierarchy())
            {
                ReachActive(child, inCanvas, out);
            }
        }
    }
};

// The window of that type if it is up (its object active), as a walk over the active objects would find it. It is
// looked for once, inactive or not, and again only when it is gone: the walk would pass the whole level every
// frame that no window is up.
template <class T>
T* ShownWindow(const Engine::Runtime& runtime, Engine::Handle<T>& cached)
{
    if (!cached)
    {
        cached = runtime.FindObjectOfType<T>(true);
    }
    T* window = cached.Get();
    return window && window->GetGameObject().ActiveInHierarchy() ? window : nullptr;
}

} // namespace

std::string AutoPlayer::ToJsonLine(const LevelResult& r)
{
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"level\":%d,\"template\":\"%s\",\"bonus\":%s,\"result\":\"%s\",\"reason\":%d,\"cubes\":%d,"
                  "\"target\":%d,\"coins\":%d,\"reward\":%d,\"bank\":%d,\"skins\":%d,\"sim_seconds\":%.1f}",
                  r.Level, r.Template.c_str(), r.Bonus ? "true" : "false", r.Won ? "won" : "lost", r.Reason, r.Cubes,
                  r.Target, r.Coins, r.Reward, r.Bank, r.Skins, r.SimSeconds);
    return line;
}

bool AutoPlayer::AnswerConsent()
{
    BrindlemossGDPRCanvas* screen = BrindlemossGDPR::LiveCanvas();
    Engine::GameObject* root = screen ? &screen->GetGameObject() : nullptr;
    const Engine::Button* tick = screen ? screen->_acceptBtn.Get() : nullptr;
    const Engine::Button* ok = screen ? screen->_okBtn.Get() : nullptr;
    const bool up = (tick && CanPress(*tick)) || (ok && CanPress(*ok));
    if (!up)
    {
        _consentSeen = false;
        return false;
    }
    if (!_consentSeen)
    {
        _consentSeen = true;
        _consentPause = CONSENT_READING_SECONDS;
        ReleaseFinger();
    }
    _consentPause -= Engine::Time::UnscaledDeltaTime();
    if (_consentPause > 0.0f)
    {
        return true;
    }
    _consentPause = CONSENT_TICK_PAUSE_SECONDS;
    // OK can be pressed only once the box is ticked.
    if (!(ok && CanPress(*ok)))
    {
        PressButton(tick->GetGameObject().Name(), root);
    }
    else
    {
        PressButton(ok->GetGameObject().Name(), root);
    }
    return true;
}

void AutoPlayer::LateUpdate()
{
    _touchableTreesGathered = false;
    if (AnswerConsent())
    {
        return;
    }
    GameManager* game = GameManager::Instance();
    if (!game || !game->Gui || _phase == Phase::Done)
    {
        return;
    }
    if (HandleAdOnScreen())
    {
        return;
    }
    Casual::SDK::GuiController& gui = *game->Gui;
    const double now = Engine::Time::Elapsed();

    switch (_phase)
    {
        case Phase::WaitingForLevel:
            // The main screen, or a level rebuilt at its checkpoint waiting for the tap to continue.
            if (!gui.ReadyToStart && !gui.LevelPaused)
            {
                // The daily reward at start, when due.
                if (now >= _nextAnswerAt && AnswerMetaWindows())
                {
                    _nextAnswerAt = now + ANSWER_PAUSE_SECONDS;
                    return;
                }
                // A skin won on the accumulation bar is offered before the level moves on: the player lets it go.
                PressButton("RefuseButton");
                return;
            }
            _startDelay -= Engine::Time::DeltaTime();
            if (_startDelay > 0.0f)
            {
                return;
            }
            if (gui.ReadyToStart && !_freeCoinsTried && TakesOffer("FreeCoinsButton"))
            {
                // The free-coins offer, once a visit to the main screen, after a look round (the video used by
                // the last window takes a moment to be replaced); without a video it just says so.
                _freeCoinsTried = true;
                _startDelay = FREE_COINS_LOOK_SECONDS;
                return;
            }
            if (_freeCoinsTried && !_freeCoinsPressed && gui.ReadyToStart && TakesOffer("FreeCoinsButton"))
            {
                _freeCoinsPressed = true;
                if (PressButton("FreeCoinsButton"))
                {
                    ++_offersTaken;
                    _startDelay = 0.5f;
                    return;
                }
            }
            if (gui.ReadyToStart && !gui.MainScreenSettled())
            {
                return; // a press while the main screen fades in does not start the level
            }
            BeginLevel(gui);
            return;
        case Phase::Playing:
            // The press starts the level in the game's next update, which may come after this one: the end of
            // the previous level is still on show until then.
            _levelSeenRunning = _levelSeenRunning || game->LevelStarted;
            if (_levelSeenRunning && game->GameOver && !game->LevelStarted && gui.LastResult() >= 0)
            {
                FinishLevel();
                return;
            }
            if (gui.LevelPaused)
            {
                // Paused (a chapter's interstitial): a person lifts the finger and presses again to go on.
                if (_fingerDown)
                {
                    ReleaseFinger();
                }
                else
                {
                    _finger = Engine::Vec2(GetRuntime().ScreenWidth() * 0.5f, FINGER_Y);
                    GetRuntime().GetInput().FingerDown(++_fingerId, _finger);
                    _fingerDown = true;
                }
                return;
            }
            if (!_fingerDown)
            {
                // The finger lifted to press something (an interstitial's close): it goes down again to steer.
                _finger = Engine::Vec2(GetRuntime().ScreenWidth() * 0.5f, FINGER_Y);
                GetRuntime().GetInput().FingerDown(++_fingerId, _finger);
                _fingerDown = true;
                return;
            }
            Steer();
            return;
        case Phase::Ended:
            if (now - _endedAt < RESULT_PAUSE_SECONDS || now < _nextAnswerAt)
            {
                return;
            }
            if ((gui.ReadyToStart || gui.LevelPaused) && game->CoinsStillCounting() == 0)
            {
                // Moved on: the run's coins are banked, the next level (or the revived one) waits, and every
                // reward coin has been counted in: that is the bank of this stretch.
                _current.Bank = game->CoinsCount;
                _current.Skins = static_cast<int>(game->UnlockedSkins.size());
                if (OnLevel)
                {
                    OnLevel(_current);
                }
                _startDelay = 0.5f;
                _freeCoinsTried = false;
                _freeCoinsPressed = false;
                _phase = LevelsToPlay > 0 && _played >= LevelsToPlay ? Phase::Finishing : Phase::WaitingForLevel;
                return;
            }
            if (gui.ReadyToStart || gui.LevelPaused)
            {
                return; // the last reward coins are still counting in
            }
            if (AnswerMetaWindows() || AnswerResult(gui))
            {
                // A person waits to see what a press did before pressing again.
                _nextAnswerAt = now + ANSWER_PAUSE_SECONDS;
            }
            return;
        case Phase::Finishing:
            _phase = Phase::Done;
            if (OnFinished)
            {
                OnFinished();
            }
            _phase = Phase::WaitingForLevel;
            return;
        case Phase::Done:
            return;
    }
}

void AutoPlayer::BeginLevel(Casual::SDK::GuiController& gui)
{
    GameManager* game = GameManager::Instance();
    const Engine::Vec2 centre(GetRuntime().ScreenWidth() * 0.5f, FINGER_Y);
    // The start press (or the tap to continue) is the first touch of the drag that steers.
    _current = {};
    _current.Level = game->CurrentLevel;
    _current.Template = game->CurrentLevelGO ? game->CurrentLevelGO->Name() : std::string();
    _current.Bonus = game->CurrentLevelController && game->CurrentLevelController->IsBonusLevel;
    _current.Target = gui.ProgressMaximum();
    _finger = centre;
    GetRuntime().GetInput().FingerDown(++_fingerId, _finger);
    _fingerDown = true;
    _levelStart = Engine::Time::Elapsed();
    _planCountdown = 0;
    _decisions.clear();
    _targetLane = 0.0f;
    _offerTaken = false;
    _prizeTaken = false;
    _levelSeenRunning = false;
    _phase = Phase::Playing;
}

bool AutoPlayer::AnswerResult(Casual::SDK::GuiController& /*gui*/)
{
    const char* offer = _current.Won ? "MultiplyButton" : "ReviveButton";
    if (!_offerTaken && TakesOffer(offer))
    {
        // Once per result: a video closed without its reward is not offered again by pressing twice.
        if (PressButton(offer))
        {
            _offerTaken = true;
            ++_offersTaken;
            return true;
        }
    }
    if (_current.Won)
    {
        // A skin won on the accumulation bar is offered before the level moves on: claimed for a video when
        // taking offers, else let go.
        if (!_prizeTaken && TakesOffer("ClaimButton") && PressButton("ClaimButton"))
        {
            _prizeTaken = true;
            ++_offersTaken;
            return true;
        }
        if (PressButton("RefuseButton"))
        {
            return true;
        }
    }
    // Declining a revive means letting its countdown run out: the restart button shows after it.
    return PressButton(_current.Won ? "ContinueButton" : "RestartButton");
}

bool AutoPlayer::HandleAdOnScreen()
{
    const auto format = Sdk::AdMediation::FullScreenAdOnScreen();
    if (!format)
    {
        return false;
    }
    // An ad over a level in play (a chapter's interstitial): a person lifts the steering finger to reach it.
    ReleaseFinger();
    if (*format == Sdk::AdFormat::Interstitial)
    {
        PressButton(Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME);
        return true;
    }
    // A rewarded video: watched until its countdown says the reward is earned, or closed at once when declining.
    static const std::string countdownPath = std::string(Sdk::AdMediation::CANVAS_NAME) + "/" +
                                             Sdk::AdMediation::REWARDED_NAME + "/" +
                                             Sdk::AdMediation::REWARDED_COUNTDOWN_NAME;
    bool finished = false;
    if (const Engine::GameObject* countdown = GetRuntime().Find(countdownPath))
    {
        const auto* label = countdown->GetComponent<Engine::Text>();
        finished = label && label->GetText() == Sdk::AdMediation::REWARD_EARNED_TEXT;
    }
    if (finished || !TakeRewardedOffers)
    {
        PressButton(Sdk::AdMediation::REWARDED_CLOSE_NAME);
    }
    return true;
}

bool AutoPlayer::CanPress(const Engine::Button& button)
{
    const Engine::GameObject& object = button.GetGameObject();
    const auto* graphic = object.GetComponent<Engine::Graphic>();
    return button.Interactable && button.IsActiveAndEnabled() && graphic && graphic->EffectiveAlpha() >= 0.99f &&
           Engine::CanvasGroup::AllowsInput(object);
}

bool AutoPlayer::PressButton(const std::string& name, Engine::GameObject* root)
{
    // The button must be on screen and pressable, as a person would see it. The list is kept between calls:
    // looking for buttons every frame allocates nothing once it has grown.
    static thread_local std::vector<Engine::Button*> buttons;
    static thread_local TouchableTrees trees;
    if (root && !root->ActiveInHierarchy())
    {
        return false;
    }
    // Touches only queue up until the next frame: what is on screen holds for the whole of this update.
    if (!_touchableTreesGathered)
    {
        trees.Gather(GetRuntime());
        _touchableTreesGathered = true;
    }
    // The buttons on the objects of that name, in the order the search reads them: the names are compared first,
    // as a person reads a label before reaching for it, so most objects are passed over at once.
    buttons.clear();
    for (const Engine::GameObject* object : trees.Under(GetRuntime(), root))
    {
        if (object->Name() == name)
        {
            object->GetComponents(buttons);
        }
    }
    for (Engine::Button* button : buttons)
    {
        if (!CanPress(*button))
        {
            continue;
        }
        const Engine::UiRect rect = button->GetGameObject().GetComponent<Engine::Graphic>()->ScreenRect();
        const Engine::Vec2 centre = rect.Center();
        // A button under another window cannot be reached by a finger.
        if (Engine::EventSystem::ReceiverFor(Engine::EventSystem::Raycast(GetRuntime(), centre)) !=
            &button->GetGameObject())
        {
            continue;
        }
        // One finger at a time, as a person presses a button: the steering finger lifts first.
        ReleaseFinger();
        Engine::Input& input = GetRuntime().GetInput();
        input.FingerDown(++_fingerId, centre);
        input.FingerUp(_fingerId, centre);
        return true;
    }
    return false;
}

void AutoPlayer::FinishLevel()
{
    ReleaseFinger();
    GameManager* game = GameManager::Instance();
    _current.Won = !game->LastCompletionFailed;
    _current.Reason = game->LastCompletionReason;
    const auto* player = game->CurrentPlayerController.Get();
    _current.Cubes = player ? player->GetCollectiblesCount() : 0;
    _current.Coins = game->CurrentCoinsCollected;
    _current.Reward = !_current.Won ? 0 : (_current.Bonus ? game->GetChestReward() : game->GetGamblingReward());
    _current.SimSeconds = Engine::Time::Elapsed() - _levelStart;
    ++_played;
    _endedAt = Engine::Time::Elapsed();
    _phase = Phase::Ended;
}

bool AutoPlayer::AnswerMetaWindows()
{
    GameManager* game = GameManager::Instance();
    const MopubAdsManager* ads = MopubAdsManager::Instance();
    const bool take = TakeRewardedOffers && game && game->CurrentAdsProvider == Casual::SDK::AdsProvider::MoPub &&
                      ads && ads->RewardedReady;
    // Each window's buttons are looked for inside that window: several share a name ("ClaimButton",
    // "ContinueButton"), and only one window is up at a time.
    auto objectOf = [](auto* c) -> Engine::GameObject* {
        return c ? &c->GetGameObject() : nullptr;
    };
    Engine::GameObject* dailies = game && game->Gui ? objectOf(game->Gui->DailiesWindow.Get()) : nullptr;
    Casual::SDK::AdsChestsWindowController* chestsWindow = ShownWindow(GetRuntime(), _chestsWindow);
    Casual::SDK::PrizeMachineWindowController* machineWindow = ShownWindow(GetRuntime(), _machineWindow);
    Engine::GameObject* const windows[] = {dailies, objectOf(chestsWindow), objectOf(machineWindow)};

    struct Tap
    {
        std::string Name;
        int Window; // in windows
        bool Offer; // a rewarded offer: pressed only when taking them and a video is ready
    };

    static const std::vector<Tap> taps = [] {
        std::vector<Tap> list = {
            {"ClaimX3Button", 0, true}, {"ClaimButton", 0, false}, {"ClaimSkinButton", 0, false},
            {"CloseButton", 0, false},  {"OpenButton", 1, true},   {"ContinueButton", 1, false},
            {"SkipButton", 1, false},
        };
        for (int box = 0; box < 9; ++box)
        {
            list.push_back({"Box" + std::to_string(box), 2, false});
        }
        list.push_back({"KeysButton", 2, true});
        list.push_back({"ContinueButton", 2, false});
        list.push_back({"CancelButton", 2, false});
        return list;
    }();
    for (const Tap& tap : taps)
    {
        Engine::GameObject* root = windows[tap.Window];
        if ((tap.Offer && (!take || !TakesOffer(tap.Name))) || !root)
        {
            continue;
        }
        if (PressButton(tap.Name, root))
        {
            _offersTaken += tap.Offer ? 1 : 0;
            return true;
        }
    }
    return false;
}

void AutoPlayer::ReleaseFinger()
{
    if (_fingerDown)
    {
        GetRuntime().GetInput().FingerUp(_fingerId, _finger);
        _fingerDown = false;
    }
}

float AutoPlayer::ChooseLane() const
{
    const auto* mover = Casual::Ball::NewMover::Instance();
    const float left = mover ? mover->CurrentLeftLimit : -0.85f;
    const float right = mover ? mover->CurrentRightLimit : 0.85f;
    const float current = mover ? mover->GetTransform().Position().x : 0.0f;
    // Kept between frames, as the lists below, so steering allocates nothing once they have grown.
    static thread_local std::vector<LaneMark> marks;
    SeeTrack(marks);
    return BestLane(marks, left, right, current);
}

void AutoPlayer::SeeTrack(std::vector<LaneMark>& marks) const
{
    const auto* mover = Casual::Ball::NewMover::Instance();
    const float radius = BALL_RADIUS * (mover ? mover->GetTransform().LossyScale().x : 1.0f);

    // What lies on the track in front of the ball (and walls still alongside it, until they have passed). The
    // list is kept between frames, so steering allocates nothing once it has grown.
    static thread_local std::vector<Engine::Collider*> nearby;
    marks.clear();
    // What does not depend on the lane is worked out as each thing is seen; things worth nothing to any lane are
    // left out (they would add nothing to any lane's score).
    const auto seen = [&](const Sighting& sighting) {
        LaneMark mark;
        if (sighting.Judge(radius, mark))
        {
            marks.push_back(mark);
        }
    };
    const float skill = std::clamp(Skill, 0.0f, 1.0f);
    const float lookAhead = LookAhead * (NEAREST_LOOK_FRACTION + (1.0f - NEAREST_LOOK_FRACTION) * skill);
    const float misjudgement = WIDEST_MISJUDGEMENT * (1.0f - skill);
    const Engine::Vec3 from(-2.0f, -0.5f, -0.7f);
    const Engine::Vec3 to(2.0f, 1.5f, lookAhead);
    Engine::Physics::OverlapBounds(from, to, nearby);
    for (const Engine::Collider* collider : nearby)
    {
        const Engine::GameObject& object = collider->GetGameObject();
        // Read without composing the object's whole placement, which nothing here needs (the same position).
        const Engine::Vec3 at = object.GetTransform().PositionUncached();
        if (at.z < -0.7f || at.z > lookAhead)
        {
            continue;
        }
        // A careless eye puts things a little to one side of where they are.
        const Engine::GameObject* group = object.Parent() ? object.Parent() : &object;
        const auto misjudgedBy = [&] {
            return misjudgement > 0.0f
                       ? misjudgement *
                             Unit(Hash({group->Name(), "/", std::string_view(object.Name()).substr(0, 4)}, Seed))
                       : 0.0f;
        };
        const TrackThing& thing = ThingOf(*collider);
        if (thing.Cube)
        {
            const float groupMisjudged = misjudgement > 0.0f ? misjudgement * Unit(Hash({group->Name()}, Seed)) : 0.0f;
            seen({Sighting::Kind::Cube, at.x + groupMisjudged, at.z, 0.0f});
        }
        else if (thing.Coin)
        {
            seen({Sighting::Kind::Coin, at.x + misjudgedBy(), at.z, 0.0f});
        }
        else if (thing.Magnet && !thing.Magnet->alreadyUsed)
        {
            seen({Sighting::Kind::Magnet, at.x, at.z, 0.0f});
        }
        else if (thing.Hop && thing.Hop->CollectibleAnimator)
        {
            // The cubes still in its group are those it would send away.
            const Engine::GameObject& cubes = thing.Hop->CollectibleAnimator->GetGameObject();
            const auto* box = dynamic_cast<const Engine::BoxCollider*>(collider);
            const float halfWidth = 0.5f * (box ? box->Size().x : 0.6f) * object.GetTransform().LossyScale().x;
            seen({Sighting::Kind::HopPad, at.x + 0.5f * misjudgedBy(), at.z, halfWidth,
                  static_cast<int>(cubes.ChildCount())});
        }
        else if (thing.End && thing.End->isFailed)
        {
            float halfWidth = 0.3f;
            if (const auto* box = dynamic_cast<const Engine::BoxCollider*>(collider))
            {
                halfWidth = 0.5f * box->Size().x * object.GetTransform().LossyScale().x;
            }
            seen({Sighting::Kind::Wall, at.x + 0.5f * misjudgedBy(), at.z, halfWidth});
        }
    }
}

float AutoPlayer::BestLane(const std::vector<LaneMark>& marks, float left, float right, float current,
                           std::vector<float>* scoresOut)
{
    // Every lane is scored at once, mark by mark: each lane still adds its marks up in their order. The lanes
    // are laid out again only when the track's limits change.
    static thread_local std::vector<float> lanes;
    static thread_local float lanesLeft = std::numeric_limits<float>::quiet_NaN();
    static thread_local float lanesRight = std::numeric_limits<float>::quiet_NaN();
    static thread_local std::vector<float> scores;
    if (!(left == lanesLeft && right == lanesRight))
    {
        lanes.clear();
        for (float lane = left; lane <= right + 1e-4f; lane += LANE_STEP)
        {
            lanes.push_back(lane);
        }
        lanesLeft = left;
        lanesRight = right;
    }
    const size_t laneCount = lanes.size();
    scores.resize(laneCount);
    for (size_t l = 0; l < laneCount; ++l)
    {
        scores[l] = -0.15f * std::abs(lanes[l] - current); // moving costs a little: no dithering
    }
    for (const LaneMark& s : marks)
    {
        if (s.HopPad)
        {
            for (size_t l = 0; l < laneCount; ++l)
            {
                // A pad counts in full, and one the ball cannot get past in time (or close ahead) counts where
                // the ball's way across comes nearest to it: it would roll over the pad on its way.
                const float lane = lanes[l];
                const bool inTime = std::abs(lane - current) < s.InTimeAcross;
                float dx = s.X - lane;
                if (!inTime || s.Dz < 2.0f)
                {
                    dx = s.X - std::clamp(s.X, std::min(current, lane), std::max(current, lane));
                }
                if (std::abs(dx) < s.Reach)
                {
                    scores[l] += s.Value;
                }
            }
            continue;
        }
        // Only the lanes closer across than its reach gain from it, and they lie side by side: X - lane only falls
        // from one lane to the next, so the lanes with X - lane < Reach follow those without, and the lanes with
        // X - lane > -Reach come before those without. Both ends are looked for from about where they are. The
        // other lanes are left as they are (adding nothing to one could only turn a score of -0 into +0, which
        // compares the same).
        const float x = s.X;
        const float reach = s.Reach;
        const size_t first = FirstLaneNotBefore(lanes, (x - reach - left) * (1.0f / LANE_STEP),
                                                [&](float lane) { return !(x - lane < reach); });
        const size_t end = FirstLaneNotBefore(lanes, (x + reach - left) * (1.0f / LANE_STEP) + 1.0f,
                                              [&](float lane) { return x - lane > -reach; });
        for (size_t l = first; l < end; ++l)
        {
            // The ball needs time to get across: far lanes count less for things close ahead.
            const float lane = lanes[l];
            const float reachable = std::abs(lane - current) < s.InTimeAcross ? 1.0f : 0.3f;
            scores[l] += reachable * s.Value;
        }
    }
    float bestLane = current;
    float bestScore = -1e9f;
    for (size_t l = 0; l < laneCount; ++l)
    {
        if (scores[l] > bestScore + 1e-4f)
        {
            bestScore = scores[l];
            bestLane = lanes[l];
        }
    }
    if (scoresOut)
    {
        *scoresOut = scores;
    }
    return bestLane;
}

bool AutoPlayer::TakesOffer(std::string_view button) const
{
    if (!TakeRewardedOffers || OfferShare <= 0.0f)
    {
        return false;
    }
    if (OfferShare >= 1.0f)
    {
        return true;
    }
    // Its own draw, not the finger's generator: letting an offer go leaves every touch of the levels as it was.
    const std::string played = std::to_string(_played) + "/" + std::to_string(_offersTaken);
    return (Unit(Hash({"offer/", button, "/", played}, Seed)) + 1.0f) * 0.5f < OfferShare;
}

float AutoPlayer::ReactionDelay() const
{
    return SLOWEST_REACTION_SECONDS * (1.0f - std::clamp(Skill, 0.0f, 1.0f));
}

float AutoPlayer::NextUniform()
{
    if (!_rngSeeded)
    {
        _rng = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(Seed) << 17) ^ static_cast<uint64_t>(Seed);
        _rngSeeded = true;
    }
    // splitmix64: the same numbers on every platform and standard library.
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(static_cast<double>(z >> 11) / static_cast<double>(1ull << 53)) * 2.0f - 1.0f;
}

float AutoPlayer::Wobble(float dt)
{
    // A middling player's finger is nearly steady; only a careless one wanders much.
    const float unsteadiness = 1.0f - std::clamp(Skill, 0.0f, 1.0f);
    const float amplitude = WIDEST_WOBBLE * unsteadiness * unsteadiness;
    if (amplitude <= 0.0f)
    {
        return 0.0f;
    }
    // The finger drifts towards a new stray point every few tenths of a second, never jumps.
    _wobbleTimer -= dt;
    if (_wobbleTimer <= 0.0f)
    {
        _wobbleGoal = amplitude * NextUniform();
        _wobbleTimer = 0.45f + 0.25f * NextUniform();
    }
    _wobble += (_wobbleGoal - _wobble) * std::min(1.0f, dt * 5.0f);
    return _wobble;
}

void AutoPlayer::Steer()
{
    const auto* mover = Casual::Ball::NewMover::Instance();
    if (!mover || !_fingerDown)
    {
        return;
    }
    const float skill = std::clamp(Skill, 0.0f, 1.0f);
    const double now = Engine::Time::Elapsed();
    const float dt = Engine::Time::DeltaTime();
    // A look ahead every few frames is quicker than a person reacts, and much cheaper than every frame; a
    // careless player looks up less often.
    if (_planCountdown-- <= 0)
    {
        const float lane = ChooseLane();
        const float every = PLAN_EVERY_FRAMES + (SLOWEST_PLAN_EVERY_FRAMES - PLAN_EVERY_FRAMES) * (1.0f - skill);
        _planCountdown = static_cast<int>(std::lround(every)) - 1;
        if (ReactionDelay() <= 0.0f)
        {
            _targetLane = lane;
        }
        else
        {
            _decisions.emplace_back(now, lane);
        }
    }
    // What was seen a reaction time ago is what the finger does now.
    while (!_decisions.empty() && now - _decisions.front().first >= ReactionDelay() - 1e-6)
    {
        _targetLane = _decisions.front().second;
        _decisions.pop_front();
    }
    const float target = _targetLane + Wobble(dt);
    const float current = mover->GetTransform().Position().x;
    float pixels = (target - current) / std::max(mover->Sensitivity, 1e-4f);
    const float swipe = SLOWEST_SWIPE_FRACTION + (1.0f - SLOWEST_SWIPE_FRACTION) * skill;
    const float reach = MaxDragPixelsPerSecond * swipe * dt;
    pixels = std::clamp(pixels, -reach, reach);
    if (std::abs(pixels) < 0.5f)
    {
        return;
    }
    Engine::Input& input = GetRuntime().GetInput();
    const float width = static_cast<float>(GetRuntime().ScreenWidth());
    Engine::Vec2 next = _finger + Engine::Vec2(pixels, 0.0f);
    if (next.x < SCREEN_MARGIN || next.x > width - SCREEN_MARGIN)
    {
        // Out of room at the screen's edge: lift the finger and put it down again in the middle.
        input.FingerUp(_fingerId, _finger);
        _finger = Engine::Vec2(width * 0.5f, FINGER_Y);
        input.FingerDown(++_fingerId, _finger);
        return;
    }
    _finger = next;
    input.FingerMove(_fingerId, _finger);
}

} // namespace Brindlemoss::Services
