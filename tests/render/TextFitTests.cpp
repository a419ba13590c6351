// Every text of the interface fits: each window of the main scene's canvases, and each screen made from a
// template with a canvas on its root (the consent and loading screens, the developer panel), in each language
// the game has a table for, on each screen shape a player may hold, is drawn and checked for labels out of their
// box, cut off, or over one another. Windows are found in the scene (a canvas's child with a "ShowWindow"
// state, or with shows of its own) and screens in the templates folder, so one added later is checked without a
// change here; so is a language file added to the assets. Each notice is drawn over the views it comes up in,
// and the home screen carries a score and coins of four digits.
// BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps every view as <dir>/text-fit/<language>-<shape>-<view>.png, the whole
// screen at the shape's own size.
#include "MainSceneFixture.h"
#include "ScreenshotChecks.h"
#include "TextFitCheck.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/host/Harness.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/TextMesh3D.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/interface/GuiController.h"
#include "game/interface/PlayerHints.h"
#include "game/interface/ScoreController.h"
#include "game/meta/AdsChestsWindowController.h"
#include "game/meta/ChestReward.h"
#include "game/meta/PrizeMachineWindowController.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/ads/AdMediation.h"
#include "sdk/ads/AdOverlay.h"
#include "sdk/analytics/GameAnalytics.h"
#include "support/TempDir.h"
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace
{

using GameManager = Brindlemoss::Casual::SDK::GameManager;
using Brindlemoss::Casual::SDK::GuiController;
using Brindlemoss::Services::BrindlemossLocalization;

struct Shape
{
    const char* Name;
    int Width;
    int Height;
    // Pixels of the real screen one drawn pixel stands for (a small drawing of a phone is read as the phone).
    float Scale;
};

// Small drawings of the shapes (the layout scales with the screen; the fonts keep their proportions), each read
// as the screen it stands for: phones from 16:9 to 21:9 at 540 pixels across, a 4:3 tablet at 768, a landscape
// window at 960; then the sizes a person uses, at their own pixels: small and tall phones, desktop windows in
// landscape, a 4:3 tablet held both ways.
constexpr Shape SHAPES[] = {
    {"phone16x9", 270, 480, 2.0f},       {"phone19x9", 270, 570, 2.0f},        {"phone21x9", 270, 630, 2.0f},
    {"tablet4x3", 360, 480, 2.13f},      {"landscape16x9", 540, 304, 1.78f},   {"phone360x640", 360, 640, 1.0f},
    {"phone412x915", 412, 915, 1.0f},    {"landscape960x540", 960, 540, 1.0f}, {"landscape1280x720", 1280, 720, 1.0f},
    {"tablet768x1024", 768, 1024, 1.0f}, {"tablet1024x768", 1024, 768, 1.0f},
};

// A framebuffer of one screen shape's own size. The window the tests share is a portrait phone's: a landscape
// frame drawn straight into it would lose what lies past its edges, in the gallery's pictures and to the eye.
// The renderer draws into whatever framebuffer is bound and reads back from it.
class ShapeFrame
{
public:
    ShapeFrame(int width, int height)
    {
        const Gl& gl = Functions();
        if (!gl.Ready)
        {
            return;
        }
        gl.GenRenderbuffers(2, _buffers);
        gl.BindRenderbuffer(GL_RENDERBUFFER, _buffers[0]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.BindRenderbuffer(GL_RENDERBUFFER, _buffers[1]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.GenFramebuffers(1, &_frame);
        gl.BindFramebuffer(GL_FRAMEBUFFER, _frame);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _buffers[0]);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _buffers[1]);
        _complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    ~ShapeFrame()
    {
        const Gl& gl = Functions();
        if (gl.Ready && _frame)
        {
            gl.DeleteFramebuffers(1, &_frame);
            gl.DeleteRenderbuffers(2, _buffers);
        }
    }

    ShapeFrame(const ShapeFrame&) = delete;
    ShapeFrame& operator=(const ShapeFrame&) = delete;

    bool Complete() const { return _complete; }

    // Frames are drawn into this one until Unbind.
    void Bind() const { Functions().BindFramebuffer(GL_FRAMEBUFFER, _frame); }

    static void Unbind() { Functions().BindFramebuffer(GL_FRAMEBUFFER, 0); }

private:
    struct Gl
    {
        PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
        PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
        PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
        PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
        bool Ready = false;
    };

    // Looked up once, with the shared window's context current.
    static const Gl& Functions()
    {
        static const Gl gl = [] {
            Gl f;
            const auto load = [](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_GL_GetProcAddress(name));
                return function != nullptr;
            };
            f.Ready =
                load(f.GenFramebuffers, "glGenFramebuffers") && load(f.DeleteFramebuffers, "glDeleteFramebuffers") &&
                load(f.BindFramebuffer, "glBindFramebuffer") &&
                load(f.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                load(f.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
                load(f.GenRenderbuffers, "glGenRenderbuffers") &&
                load(f.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
                load(f.BindRenderbuffer, "glBindRenderbuffer") && load(f.RenderbufferStorage, "glRenderbufferStorage");
            return f;
        }();
        return gl;
    }

    GLuint _frame = 0;
    GLuint _buffers[2] = {0, 0};
    bool _complete = false;
};

// The languages with a table in the assets: "localization_<name>.json".
std::vector<std::string> Languages()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::Resources::AssetsRoot() / "localization", ec))
    {
        const std::string file = entry.path().filename().string();
        constexpr std::string_view PREFIX = "localization_";
        if (file.rfind(PREFIX, 0) == 0 && entry.path().extension() == ".json")
        {
            names.push_back(file.substr(PREFIX.size(), file.size() - PREFIX.size() - 5));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Templates whose root is a canvas: screens the game makes by name (assets/templates/<name>.json).
std::vector<std::string> ScreenTemplates()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::Resources::AssetsRoot() / "templates", ec))
    {
        if (entry.path().extension() != ".json")
        {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The root's own components come before its first child; a canvas among them makes a screen.
        const std::string head = text.substr(0, text.find("\"children\""));
        if (head.find("\"type\": \"Canvas\"") != std::string::npos ||
            head.find("\"type\":\"Canvas\"") != std::string::npos)
        {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

Engine::Animator* WindowAnimator(Engine::GameObject& object)
{
    auto* animator = object.GetComponent<Engine::Animator>();
    return animator && animator->HasState(Brindlemoss::Casual::SDK::GuiController::SHOW_WINDOW_STATE) &&
                   animator->HasState(Brindlemoss::Casual::SDK::GuiController::HIDE_WINDOW_STATE)
               ? animator
               : nullptr;
}

// The states that show a part (a "Show..." state with its "Hide..." counterpart on the first layer): a window's
// "ShowWindow", an accumulation screen's "ShowProgress" and "ShowPrize".
std::vector<std::string> ShowStates(const Engine::Animator& animator)
{
    std::vector<std::string> states;
    const auto& controller = animator.Controller();
    if (!controller || controller->Layers.empty())
    {
        return states;
    }
    for (const auto& state : controller->Layers.front().States)
    {
        if (state.Name.rfind("Show", 0) == 0 && animator.HasState("Hide" + state.Name.substr(4)))
        {
            states.push_back(state.Name);
        }
    }
    return states;
}

// Puts a window at the end of its show or hide, as if the player had waited for the fade.
void Settle(Engine::Animator& animator, bool show)
{
    animator.Play(show ? Brindlemoss::Casual::SDK::GuiController::SHOW_WINDOW_STATE
                       : Brindlemoss::Casual::SDK::GuiController::HIDE_WINDOW_STATE,
                  0, 1.0f);
}

// One state of the screen to check: the windows shown in it, in order (groups after their window).
struct View
{
    std::string Name;
    std::vector<Engine::Animator*> Shown;
    bool BonusHeader = false;
    // The show state of each animator in Shown after the first ("ShowWindow" when empty).
    std::vector<std::string> States;
    // A full-screen ad of the ad service over the screen: "interstitial" or "rewarded".
    std::string AdCard;
    // Notices up for a moment over the rest ("No video available right now", "Not enough coins").
    std::vector<Engine::Animator*> Notices;
    // A window with shows of its own instead of "ShowWindow" (the prize machine's boxes and its keys offer): the
    // part shown, held by "<Part>Idle" and taken down by "Hide<Part>".
    std::string Part;
    // What the window's controller puts up inside it once shown (an opened chest), and takes down again.
    std::function<void(bool show)> Apply;
};

// Puts the window's pieces back as they were active before a view changed them.
std::function<void()> RememberActive(Engine::GameObject& window)
{
    std::vector<std::pair<Engine::GameObject*, bool>> active;
    std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
        active.emplace_back(&o, o.ActiveSelf());
        for (size_t c = 0; c < o.ChildCount(); ++c)
        {
            walk(o.Child(c));
        }
    };
    walk(window);
    return [active] {
        for (const auto& [object, on] : active)
        {
            object->SetActive(on);
        }
    };
}

// The state a notice plays when the game puts it up: it fades in, holds, and fades out.
constexpr const char* NOTICE_STATE = "NotEnoughShow";
// The middle of its hold, and its end (faded out again).
constexpr float NOTICE_HELD = 0.5f;
constexpr float NOTICE_GONE = 1.0f;

bool IsNotice(const Engine::GameObject& object)
{
    const auto* animator = object.GetComponent<Engine::Animator>();
    return animator && animator->HasState(NOTICE_STATE);
}

// Each notice and the views it comes up over: where the button that sets it off is (x3 and "No, thanks" on the
// win window, the prize card's claim, the home screen's and the skins window's free coins, the random skin, the
// calendar's x3, the chest's video, the prize machine's keys).
const std::map<std::string, std::vector<std::string>> NOTICES = {
    {"NoVideoMultiply", {"WinWindow+MultiplyGroup", "WinWindow+together"}},
    {"NoVideoAccumulation", {"WinWindow+AccumulationGroup:Prize"}},
    {"NoVideoFreeCoins", {"start", "Skins"}},
    {"NotEnoughCoins", {"Skins"}},
    {"NoVideoDaily", {"Dailies"}},
    {"NoVideoChest", {"AdsChests"}},
    {"NoVideoKeys", {"PrizeMachine:Ads"}},
};

// The widest counts a player meets on the home screen: a streak score of four digits beside four digits of coins.
constexpr int WIDE_SCORE = 2213;
constexpr int WIDE_COINS = 9999;

class TextFit : public MainSceneFixture
{
protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        const char* gallery = std::getenv("BRINDLEMOSS_SCREENSHOT_DIR");
        _keep = gallery && *gallery;
        // The checks need the interface only; the gallery shows it over the world, as a player sees it.
        Renderer().SetWorldVisible(_keep);
    }

    void TearDown() override
    {
        Renderer().SetWorldVisible(true);
        MainSceneFixture::TearDown();
        BrindlemossLocalization::Reset();
        Engine::Application::SetSystemLanguageOverride("");
    }

    void Load(const std::string& language)
    {
        Engine::Application::SetSystemLanguageOverride(language);
        BrindlemossLocalization::Reset();
        BrindlemossLocalization::Initialize();
        Engine::HarnessOptions options;
        options.ScreenWidth = SHAPES[0].Width;
        options.ScreenHeight = SHAPES[0].Height;
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        // Today's reward claimed: the calendar would otherwise open over the start screen; it is checked as a
        // window of its own.
        _harness->Prefs().SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        _harness->Step(2);
        ASSERT_NE(GameManager::Instance(), nullptr);
        // The banner, as a player has it over every window: the ad service loads it within seconds of the start.
        ASSERT_TRUE(_harness->StepUntil([] { return Sdk::AdMediation::BannerOnScreen(); }, 10.0f));
        GameManager* game = GameManager::Instance();
        game->CurrentScore = WIDE_SCORE;
        game->CoinsCount = WIDE_COINS;
        ASSERT_NE(game->Gui.Get(), nullptr);
        game->Gui->UpdateCoins(false);
        game->Gui->UpdateScore();
        _harness->Step();
    }

    static void ExpectNone(const std::vector<std::string>& problems, const std::string& where)
    {
        std::string all;
        for (const std::string& p : problems)
        {
            all += "\n  " + p;
        }
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems in " << where << ":" << all;
    }

    // The banner advertisement where the ad service draws it (over every canvas of the game).
    const Engine::RectTransform* Banner()
    {
        Engine::GameObject* banner =
            World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + Sdk::AdMediation::BANNER_NAME);
        return banner && banner->ActiveInHierarchy() ? banner->GetComponent<Engine::RectTransform>() : nullptr;
    }

    // The windows of every root canvas, and the groups inside each (animated parts shown and hidden with the
    // same states: offers, continue buttons, information).
    std::vector<View> Views()
    {
        std::vector<View> views{{"start", {}, false}, {"start_bonus", {}, true}};
        auto* gui = GameManager::Instance()->Gui.Get();
        for (Engine::Canvas* canvas : Engine::Canvas::RootCanvasesInDrawOrder(World()))
        {
            Engine::GameObject& root = canvas->GetGameObject();
            for (size_t i = 0; i < root.ChildCount(); ++i)
            {
                Engine::GameObject& window = root.Child(i);
                Engine::Animator* animator = WindowAnimator(window);
                if (!animator)
                {
                    AddPartViews(window, views);
                    continue;
                }
                if ((gui && (animator == gui->MainScreenAnimator.Get() || animator == gui->ScoreAnimator.Get() ||
                             animator == gui->CurrencyAnimator.Get())))
                {
                    continue;
                }
                std::vector<Engine::Animator*> groups;
                std::vector<std::pair<Engine::Animator*, std::string>> parts;
                std::function<void(Engine::GameObject&)> collect = [&](Engine::GameObject& o) {
                    for (size_t c = 0; c < o.ChildCount(); ++c)
                    {
                        if (auto* group = o.Child(c).GetComponent<Engine::Animator>())
                        {
                            for (const std::string& state : ShowStates(*group))
                            {
                                parts.emplace_back(group, state);
                            }
                            if (WindowAnimator(o.Child(c)))
                            {
                                groups.push_back(group);
                            }
                        }
                        collect(o.Child(c));
                    }
                };
                collect(window);
                views.push_back({window.Name(), {animator}, false});
                for (const auto& [group, state] : parts)
                {
                    const std::string suffix = state == GuiController::SHOW_WINDOW_STATE ? "" : ":" + state.substr(4);
                    views.push_back({window.Name() + "+" + group->GetGameObject().Name() + suffix,
                                     {animator, group},
                                     false,
                                     {state}});
                }
                // The groups that can be up together (their boxes apart) shown at once.
                View together{window.Name() + "+together", {animator}, false};
                std::vector<Engine::UiRect> taken;
                for (Engine::Animator* group : groups)
                {
                    const auto* rect = group->GetGameObject().GetComponent<Engine::RectTransform>();
                    const Engine::UiRect box = rect ? rect->ScreenRect() : Engine::UiRect{};
                    if (std::none_of(taken.begin(), taken.end(),
                                     [&](const Engine::UiRect& t) { return TextFitCheck::Overlap(t, box); }))
                    {
                        taken.push_back(box);
                        together.Shown.push_back(group);
                    }
                }
                if (together.Shown.size() > 2)
                {
                    views.push_back(together);
                }
            }
        }
        AddControllerViews(views);
        // Every notice (found in the scene, so one added later needs a place in NOTICES) over the views it comes
        // up in.
        std::vector<Engine::GameObject*> notices;
        for (Engine::Canvas* canvas : Engine::Canvas::RootCanvasesInDrawOrder(World()))
        {
            std::function<void(Engine::GameObject&)> find = [&](Engine::GameObject& o) {
                if (IsNotice(o))
                {
                    notices.push_back(&o);
                }
                for (size_t c = 0; c < o.ChildCount(); ++c)
                {
                    find(o.Child(c));
                }
            };
            find(canvas->GetGameObject());
        }
        const size_t plain = views.size();
        for (Engine::GameObject* notice : notices)
        {
            const auto where = NOTICES.find(notice->Name());
            if (where == NOTICES.end())
            {
                ADD_FAILURE() << "the notice " << notice->Path() << " has no view it comes up over";
                continue;
            }
            for (const std::string& over : where->second)
            {
                const auto base = std::find_if(views.begin(), views.begin() + static_cast<std::ptrdiff_t>(plain),
                                               [&](const View& v) { return v.Name == over; });
                if (base == views.begin() + static_cast<std::ptrdiff_t>(plain))
                {
                    ADD_FAILURE() << "no view " << over << " for the notice " << notice->Name();
                    continue;
                }
                View with = *base;
                with.Name += "+" + notice->Name();
                with.Notices.push_back(notice->GetComponent<Engine::Animator>());
                views.push_back(std::move(with));
            }
        }
        return views;
    }

    // What the windows' controllers put up in them after they show: the chest opened on coins and on a skin,
    // with its continue button in the open button's place, and the prize machine's continue once the keys are
    // out.
    void AddControllerViews(std::vector<View>& views)
    {
        using namespace Brindlemoss::Casual::SDK;
        const auto base = [&](const std::string& name) -> std::optional<View> {
            const auto found = std::find_if(views.begin(), views.end(), [&](const View& v) { return v.Name == name; });
            if (found == views.end())
            {
                ADD_FAILURE() << "no view " << name;
                return std::nullopt;
            }
            return *found;
        };
        Engine::GameObject* chestWindow = World().Find("Canvas/AdsChests");
        auto* chests = chestWindow ? chestWindow->GetComponent<AdsChestsWindowController>() : nullptr;
        const std::pair<const char*, ChestReward> rewards[] = {
            {"coins", {RewardType::Gold, 250}},
            {"skin", {RewardType::Skin, 31}},
        };
        for (const auto& [name, reward] : rewards)
        {
            std::optional<View> view = base("AdsChests");
            if (!view || !chests)
            {
                ADD_FAILURE() << "no ads chests window";
                continue;
            }
            view->Name += std::string(":opened_") + name;
            auto restore = std::make_shared<std::function<void()>>();
            view->Apply = [chests, chestWindow, reward, restore](bool show) {
                if (show)
                {
                    *restore = RememberActive(*chestWindow);
                    chests->RewardGiven(&reward);
                }
                else if (*restore)
                {
                    (*restore)();
                }
            };
            views.push_back(std::move(*view));
        }
        // The revive offer with its countdown running: the dial beside the button, the seconds left in it.
        if (std::optional<View> view = base("LoseWindow+ReviveGroup"))
        {
            view->Name += ":countdown";
            Engine::Animator* countdown = GameManager::Instance()->Gui->SkipOrRevieveCountdown.Get();
            ASSERT_NE(countdown, nullptr);
            view->Apply = [countdown](bool show) {
                countdown->Play(show ? SkipOrReviveCountdownHandler::COUNTDOWN_STATE : "IdleReviveCountdown", 0,
                                0.0f);
            };
            views.push_back(std::move(*view));
        }
        Engine::GameObject* machineWindow = World().Find("Canvas/PrizeMachine");
        auto* machine = machineWindow ? machineWindow->GetComponent<PrizeMachineWindowController>() : nullptr;
        if (std::optional<View> view = base("PrizeMachine:Main"); view && machine)
        {
            view->Name += "+continue";
            Engine::Animator* hint = machine->_selectBoxTextAnimator.Get();
            ASSERT_NE(hint, nullptr);
            view->Apply = [machine, hint](bool show) {
                if (show)
                {
                    machine->ShowContinue();
                }
                else
                {
                    const auto& layer = hint->Controller()->Layers.front();
                    hint->Play(layer.States[static_cast<size_t>(layer.DefaultState)].Name, 0, 0.0f);
                }
            };
            views.push_back(std::move(*view));
        }
    }

    // The parts of a window that shows them itself (states "<Part>Idle" and "Hide<Part>"), each with what its
    // own animated pieces show ("ShowCancel": the offer's way out, up after a moment).
    static void AddPartViews(Engine::GameObject& window, std::vector<View>& views)
    {
        auto* animator = window.GetComponent<Engine::Animator>();
        const auto& controller = animator ? animator->Controller() : nullptr;
        if (!controller || controller->Layers.empty())
        {
            return;
        }
        for (const auto& state : controller->Layers.front().States)
        {
            constexpr std::string_view IDLE = "Idle";
            const std::string& name = state.Name;
            if (name.size() <= IDLE.size() || name.compare(name.size() - IDLE.size(), IDLE.size(), IDLE) != 0)
            {
                continue;
            }
            const std::string part = name.substr(0, name.size() - IDLE.size());
            if (!animator->HasState("Hide" + part))
            {
                continue;
            }
            View view{window.Name() + ":" + part, {animator}};
            view.Part = part;
            std::function<void(Engine::GameObject&, bool)> collect = [&](Engine::GameObject& o, bool inPart) {
                for (size_t c = 0; c < o.ChildCount(); ++c)
                {
                    Engine::GameObject& child = o.Child(c);
                    const bool in = inPart || child.Name() == part;
                    const auto* piece = child.GetComponent<Engine::Animator>();
                    const auto& pieceController = piece ? piece->Controller() : nullptr;
                    if (in && pieceController && !pieceController->Layers.empty())
                    {
                        for (const auto& pieceState : pieceController->Layers.front().States)
                        {
                            if (pieceState.Name.rfind("Show", 0) == 0)
                            {
                                view.Shown.push_back(child.GetComponent<Engine::Animator>());
                                view.States.push_back(pieceState.Name);
                            }
                        }
                    }
                    collect(child, in);
                }
            };
            collect(window, false);
            views.push_back(std::move(view));
        }
    }

    // Shows the view's windows over the currency bar, with the main screen and the score hidden (as the
    // interface does whenever a window opens); the start views are the scene as it loads.
    void Show(const View& view, bool show)
    {
        auto* gui = GameManager::Instance()->Gui.Get();
        ASSERT_NE(gui, nullptr);
        if (!view.Shown.empty())
        {
            for (Engine::Animator* hud : {gui->MainScreenAnimator.Get(), gui->ScoreAnimator.Get()})
            {
                if (hud)
                {
                    Settle(*hud, !show);
                }
            }
        }
        if (view.BonusHeader && gui->BaseHeader && gui->BonusHeader)
        {
            gui->BaseHeader->SetActive(!show);
            gui->BonusHeader->SetActive(show);
        }
        // The notice of a device that cannot save shares the start screen: it must fit beside the rest.
        if (view.Shown.empty() && gui->SavingOffNotice)
        {
            gui->SavingOffNotice->SetActive(show);
        }
        // A group's own object wakes with its window's panel: one frame for the window, one for its groups.
        for (size_t i = 0; i < view.Shown.size(); ++i)
        {
            const std::string& state = i > 0 && i - 1 < view.States.size() ? view.States[i - 1] : std::string();
            if (i == 0 && !view.Part.empty())
            {
                view.Shown[i]->Play(show ? view.Part + "Idle" : "Hide" + view.Part, 0, 1.0f);
            }
            else if (!state.empty() && state != GuiController::SHOW_WINDOW_STATE)
            {
                const std::string hide = "Hide" + state.substr(4);
                if (show || view.Shown[i]->HasState(hide))
                {
                    view.Shown[i]->Play(show ? state : hide, 0, 1.0f);
                }
                else
                {
                    // A piece that only ever shows goes back to where it starts.
                    const auto& layer = view.Shown[i]->Controller()->Layers.front();
                    view.Shown[i]->Play(layer.States[static_cast<size_t>(layer.DefaultState)].Name, 0, 0.0f);
                }
            }
            else
            {
                Settle(*view.Shown[i], show);
            }
            if (i == 0 || i + 1 == view.Shown.size())
            {
                _harness->Step();
            }
        }
        for (Engine::Animator* notice : view.Notices)
        {
            notice->Play(NOTICE_STATE, 0, show ? NOTICE_HELD : NOTICE_GONE);
        }
        if (view.Apply)
        {
            view.Apply(show);
            // Switches between pieces fade over a few frames.
            _harness->Step(show ? 30 : 1);
        }
        _harness->Step();
    }

    std::vector<std::string> Check(const std::string& language, const View& view)
    {
        std::vector<std::string> problems;
        for (const Shape& shape : SHAPES)
        {
            World().SetScreenSize(shape.Width, shape.Height);
            // One frame on the new shape: what lays itself out for the screen (the interface kept clear of the
            // banner, an ad's card fitted to it) does so.
            _harness->Step();
            TextFitCheck::ForgetDrawn(World());
            const ShapeFrame& frame = FrameFor(shape);
            frame.Bind();
            Renderer().RenderFrame(World(), shape.Width, shape.Height);
            for (const std::string& p : TextFitCheck::Problems(World(), shape.Width, shape.Height, shape.Scale))
            {
                // Over a full-screen ad only the ad's own widgets are seen (the game under it is covered).
                if (!view.AdCard.empty() && (p.find(std::string("/") + Sdk::AdMediation::CANVAS_NAME) != 0 ||
                                             p.find("touches the button /Canvas") != std::string::npos))
                {
                    continue;
                }
                problems.push_back(std::string(shape.Name) + " " + view.Name + ": " + p);
            }
            if (const auto* banner = Banner(); banner && view.AdCard.empty())
            {
                std::vector<std::string> under;
                for (Engine::Canvas* canvas : Engine::Canvas::RootCanvasesInDrawOrder(World()))
                {
                    if (canvas->GetGameObject().Name() != Sdk::AdMediation::CANVAS_NAME)
                    {
                        TextFitCheck::ButtonsUnder(canvas->GetGameObject(), banner->ScreenRect(), under);
                    }
                }
                for (const std::string& p : under)
                {
                    problems.push_back(std::string(shape.Name) + " " + view.Name + ": " + p);
                }
            }
            if (_keep)
            {
                Picture picture;
                picture.Width = shape.Width;
                picture.Height = shape.Height;
                const std::vector<uint8_t> bottomUp = Renderer().ReadPixels(shape.Width, shape.Height);
                picture.Rgba.resize(bottomUp.size());
                const size_t row = static_cast<size_t>(shape.Width) * 4;
                for (int y = 0; y < shape.Height; ++y)
                {
                    std::copy_n(&bottomUp[static_cast<size_t>(shape.Height - 1 - y) * row], row,
                                &picture.Rgba[y * row]);
                }
                std::filesystem::create_directories(std::filesystem::path(std::getenv("BRINDLEMOSS_SCREENSHOT_DIR")) /
                                                    "text-fit");
                ScreenshotChecks::KeepForEyes(picture, "text-fit/" + language + "-" + shape.Name + "-" + view.Name);
            }
            ShapeFrame::Unbind();
        }
        return problems;
    }

    // The framebuffer frames of this shape are drawn into, made on first use.
    const ShapeFrame& FrameFor(const Shape& shape)
    {
        std::unique_ptr<ShapeFrame>& frame = _frames[{shape.Width, shape.Height}];
        if (!frame)
        {
            frame = std::make_unique<ShapeFrame>(shape.Width, shape.Height);
            EXPECT_TRUE(frame->Complete()) << "no " << shape.Width << "x" << shape.Height << " framebuffer";
        }
        return *frame;
    }

    bool _keep = false;
    std::map<std::pair<int, int>, std::unique_ptr<ShapeFrame>> _frames;
};

class TextFitInLanguage : public TextFit, public ::testing::WithParamInterface<std::string>
{};

TEST_P(TextFitInLanguage, EveryWindowOnEveryScreenShapeKeepsItsTextsInTheirBoxesAndApart)
{
    const std::string language = GetParam();
    Load(language);
    const std::vector<View> views = Views();
    // The main scene's own windows are found: a scene the walk misses would pass unseen.
    ASSERT_GE(views.size(), 8u);
    std::vector<std::string> problems;
    for (const View& view : views)
    {
        Show(view, true);
        for (std::string& p : Check(language, view))
        {
            problems.push_back(std::move(p));
        }
        Show(view, false);
    }
    // The ad service's full-screen cards, over the start screen.
    for (const char* card : {"interstitial", "rewarded"})
    {
        Sdk::AdOverlay overlay;
        if (std::string(card) == "interstitial")
        {
            overlay.ShowInterstitial("house_interstitial", [] {});
            overlay.SetInterstitialCloseIn(0.0);
        }
        else
        {
            overlay.ShowRewarded("house_rewarded", [] {});
            overlay.SetRewardedProgress(12.0, 0.2f);
        }
        // A full-screen ad covers the banner too.
        if (Engine::GameObject* banner =
                World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + Sdk::AdMediation::BANNER_NAME))
        {
            banner->SetActive(false);
        }
        _harness->Step();
        View view{std::string("ad_") + card, {}, false};
        view.AdCard = card;
        for (std::string& p : Check(language, view))
        {
            problems.push_back(std::move(p));
        }
        overlay.Clear();
        if (Engine::GameObject* banner =
                World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + Sdk::AdMediation::BANNER_NAME))
        {
            banner->SetActive(true);
        }
        _harness->Step();
    }
    ExpectNone(problems, language);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitInLanguage, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

class TextFitOfScreen : public TextFit, public ::testing::WithParamInterface<std::string>
{};

// A screen made from a template, alone in a world of its own: as it comes up, and with each of its windows shown.
TEST_P(TextFitOfScreen, InEveryLanguageOnEveryScreenShapeItKeepsItsTextsInTheirBoxesAndApart)
{
    const std::string screen = GetParam();
    std::vector<std::string> problems;
    for (const std::string& language : Languages())
    {
        SCOPED_TRACE(language);
        Engine::Application::SetSystemLanguageOverride(language);
        BrindlemossLocalization::Reset();
        BrindlemossLocalization::Initialize();
        Engine::HarnessOptions options;
        options.ScreenWidth = SHAPES[0].Width;
        options.ScreenHeight = SHAPES[0].Height;
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        Engine::GameObject* root = Engine::Instantiate(screen);
        ASSERT_NE(root, nullptr) << screen;
        _harness->Step(2);
        std::vector<View> views{{screen, {}, false}};
        // A screen that is a window itself (shown and hidden as a whole) is checked shown.
        if (Engine::Animator* whole = WindowAnimator(*root))
        {
            views.front().Shown.push_back(whole);
        }
        for (size_t i = 0; i < root->ChildCount(); ++i)
        {
            if (Engine::Animator* window = WindowAnimator(root->Child(i)))
            {
                views.push_back({screen + "+" + root->Child(i).Name(), {window}, false});
            }
        }
        for (const View& view : views)
        {
            for (Engine::Animator* window : view.Shown)
            {
                Settle(*window, true);
                _harness->Step(2);
            }
            for (std::string& p : Check(language, view))
            {
                problems.push_back(language + " " + std::move(p));
            }
            for (Engine::Animator* window : view.Shown)
            {
                Settle(*window, false);
                _harness->Step(2);
            }
        }
        _harness.reset();
    }
    ExpectNone(problems, screen);
}

INSTANTIATE_TEST_SUITE_P(Templates, TextFitOfScreen, ::testing::ValuesIn(ScreenTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The check itself finds what a player would see: a planted long title overflows its card, a label moved onto
// another overlaps it, a label pushed past the screen's edge is cut off, a label moved down into the banner's
// strip lies under the banner in landscape, Japanese without phrase marks breaks inside a word, a button's label
// grown to its edges touches them, and a label moved half onto the coin counter runs across its back.
TEST_F(TextFit, FindsAPlantedLongTextAnOverlapAndALabelOffTheScreen)
{
    Load("english");
    auto* gui = GameManager::Instance()->Gui.Get();
    ASSERT_NE(gui, nullptr);
    Engine::GameObject* title = World().Find("Canvas/MainScreen/Panel/TapToStart");
    Engine::GameObject* level = World().Find("Canvas/MainScreen/Panel/BaseHeader/LevelText");
    Engine::GameObject* freeCoins = World().Find("Canvas/MainScreen/Panel/FreeCoinsButton/Label");
    Engine::GameObject* coins = World().Find("Canvas/Currency/Panel/Coins/Back");
    ASSERT_TRUE(title && level && freeCoins && coins);
    const View start{"start", {}, false};
    ASSERT_EQ(Check("english", start), std::vector<std::string>{}) << "the start screen fits before planting";

    struct Case
    {
        const char* Name;
        std::function<void()> Plant;
        std::function<void()> Undo;
        const char* Where; // the problem's line holds this and Expected
        const char* Expected = nullptr;
    };

    auto* tap = title->GetComponent<Engine::Text>();
    auto* tapRect = title->GetComponent<Engine::RectTransform>();
    const std::string tapText = tap->GetText();
    const Engine::Vec2 tapPosition = tapRect->AnchoredPosition();
    const Engine::Vec2 tapSize = tapRect->SizeDelta();
    auto* freeLabel = freeCoins->GetComponent<Engine::Text>();
    auto* freeRect = freeCoins->GetComponent<Engine::RectTransform>();
    const std::string freeText = freeLabel->GetText();
    const Engine::Vec2 freeSize = freeRect->SizeDelta();
    const Case cases[] = {
        {"a text far too long for its box",
         [&] { tap->SetText("Tap here to start the level, then steer the ball left and right to collect every cube"); },
         [&] { tap->SetText(tapText); }, "TapToStart", "runs out of its box"},
        {"a label moved onto another",
         [&] {
             const Engine::Vec2 at = level->GetComponent<Engine::RectTransform>()->ScreenRect().Center();
             const Engine::Vec2 mine = tapRect->ScreenRect().Center();
             const float scale = tapRect->Layout().Scale.x;
             tapRect->SetAnchoredPosition(tapPosition + (at - mine) / scale);
         },
         [&] { tapRect->SetAnchoredPosition(tapPosition); }, "TapToStart", "overlaps"},
        {"a label past the screen's edge",
         [&] {
             tapRect->SetAnchoredPosition(tapPosition + Engine::Vec2{400, 0});
         },
         [&] { tapRect->SetAnchoredPosition(tapPosition); }, "TapToStart", "cut off by the screen's edge"},
        // The layout keeps clear of the banner; a label put back down into its strip is under it in landscape.
        {"a label under the banner in landscape",
         [&] {
             tapRect->SetAnchoredPosition({tapPosition.x, 20.0f});
         },
         [&] { tapRect->SetAnchoredPosition(tapPosition); },
         "landscape960x540 start: /Canvas/MainScreen/Panel/TapToStart '", "lies under the banner"},
        // Japanese without its phrase marks, in a box two lines tall: the line breaks inside a word.
        {"a Japanese text broken inside a word",
         [&] {
             tap->SetText("スキンを当てよう！毎日ログインして、ボーナスをもらおう！");
             tapRect->SetSizeDelta(tapSize * Engine::Vec2{0.5f, 1.6f});
         },
         [&] {
             tap->SetText(tapText);
             tapRect->SetSizeDelta(tapSize);
         },
         "TapToStart", "breaks a line inside a word"},
        // The label's box as large as its button, and a text that fills it.
        {"a button's label up to the button's edges",
         [&] {
             freeRect->SetSizeDelta({0.0f, 0.0f});
             freeLabel->SetText("+100 +100 +100 +100");
         },
         [&] {
             freeRect->SetSizeDelta(freeSize);
             freeLabel->SetText(freeText);
         },
         "FreeCoinsButton/Label", "touches the edge of its button"},
        // The label's middle on the counter's left edge: half of it over the counter's back.
        {"a label half over the coin counter",
         [&] {
             const Engine::UiRect back = coins->GetComponent<Engine::RectTransform>()->ScreenRect();
             const Engine::Vec2 at{back.Min.x, back.Center().y};
             const Engine::Vec2 mine = tapRect->ScreenRect().Center();
             const float scale = tapRect->Layout().Scale.x;
             tap->SetText("2213");
             tapRect->SetAnchoredPosition(tapPosition + (at - mine) / scale);
         },
         [&] {
             tap->SetText(tapText);
             tapRect->SetAnchoredPosition(tapPosition);
         },
         "TapToStart", "runs across /Canvas/Currency/Panel/Coins/Back"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        c.Plant();
        _harness->Step();
        const std::vector<std::string> problems = Check("english", start);
        c.Undo();
        _harness->Step();
        ASSERT_FALSE(problems.empty());
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.Where) != std::string::npos && p.find(c.Expected) != std::string::npos;
        })) << problems.front();
    }
}

// ---- Messages: the first-time hints, the lose window's lines and the retry's notice ----

namespace
{

using Brindlemoss::Casual::SDK::PlayerHints;

// One state of the screen in which the hints' or the lose window's texts show, put up and taken down again.
struct MessageState
{
    std::string Name;
    std::function<void(bool show)> Apply;
};

// Words in Latin letters that a player of a language written otherwise would read as English left behind: every
// run of two Latin letters or more, except names and words used as they stand there.
std::vector<std::string> EnglishWords(const std::string& text)
{
    static const std::set<std::string> ALLOWED = {
        "Brindlemoss", "Ball", // the game's title
        "OK",                  // Japanese writes it so
    };
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (word.size() >= 2 && !ALLOWED.count(word))
        {
            words.push_back(word);
        }
        word.clear();
    };
    for (const char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        {
            word += c;
        }
        else
        {
            flush();
        }
    }
    flush();
    return words;
}

} // namespace

class TextFitOfMessages : public TextFit
{
protected:
    // The states in which the new words show: each hint over the counter and the score as in a run, the lose
    // window with each cause and the coins line, and the start screen of a retry with its lowered target.
    std::vector<MessageState> MessageStates()
    {
        auto* gui = GameManager::Instance()->Gui.Get();
        auto* hints = PlayerHints::Instance();
        std::vector<MessageState> states;
        if (!gui || !hints)
        {
            return states;
        }
        Engine::Handle<GuiController> g(gui);
        for (size_t i = 0; i < PlayerHints::HINT_COUNT && i < hints->HintWindows.size(); ++i)
        {
            Engine::Animator* window = hints->HintWindows[i].Get();
            states.push_back({"hint" + std::to_string(i) + "_in_play", [this, g, window, i](bool show) {
                                  // A target of three digits, the longest a level asks for.
                                  g->_ScoreController->ResetData(show ? 188 : 1);
                                  Settle(*g->MainScreenAnimator, !show);
                                  if (show)
                                  {
                                      PlayerHints::Instance()->ShowHint(static_cast<PlayerHints::Hint>(i));
                                  }
                                  Settle(*window, show);
                                  _harness->Step(2);
                              }});
        }
        const std::pair<const char*, PlayerHints::LossCause> causes[] = {
            {"obstacle", PlayerHints::LossCause::Obstacle},
            {"fell", PlayerHints::LossCause::Fell},
            {"cubes", PlayerHints::LossCause::TooFewCubes},
        };
        for (const auto& [name, cause] : causes)
        {
            const PlayerHints::LossCause c = cause;
            states.push_back({std::string("lose_") + name, [this, g, c](bool show) {
                                  Settle(*g->MainScreenAnimator, !show);
                                  Settle(*g->ScoreAnimator, !show);
                                  PlayerHints::Instance()->WriteLoseDetails(c, show);
                                  Settle(*g->LoseWindow, show);
                                  _harness->Step();
                                  Settle(*g->ContinueGroupLose, show);
                                  _harness->Step(2);
                              }});
        }
        states.push_back({"start_lowered_target", [this, g](bool show) {
                              GameManager* game = GameManager::Instance();
                              const int own = game->CurrentLevelController->NeededProgression;
                              game->ChangedLevelMaximum = show ? std::max(own - 6, 2) : 1;
                              g->_ScoreController->ResetData(show ? game->ChangedLevelMaximum : own);
                              if (g->SavingOffNotice)
                              {
                                  g->SavingOffNotice->SetActive(show);
                              }
                              _harness->Step(2);
                          }});
        return states;
    }

    // The visible labels that hold English words, in the canvas named root (the main scene's by default).
    std::vector<std::string> EnglishLabels(const std::string& where, const std::string& rootName = "Canvas")
    {
        std::vector<std::string> found;
        Renderer().RenderFrame(World(), SHAPES[0].Width, SHAPES[0].Height);
        TextFitCheck::Walk(World(), [&](const Engine::GameObject& o) {
            const auto* text = o.GetComponent<Engine::Text>();
            if (!text || !TextFitCheck::Visible(o, *text) || !text->Drawn().Valid)
            {
                return;
            }
            // The ad network draws its own creatives (banner, ad cards) in its own canvas: not the game's words.
            const Engine::GameObject* root = &o;
            while (root->Parent())
            {
                root = root->Parent();
            }
            if (root->Name() != rootName)
            {
                return;
            }
            for (const std::string& word : EnglishWords(text->GetText()))
            {
                found.push_back(where + ": " + o.Path() + " '" + text->GetText() + "' has '" + word + "'");
            }
        });
        return found;
    }
};

class TextFitOfMessagesInLanguage : public TextFitOfMessages, public ::testing::WithParamInterface<std::string>
{};

class EnglishLeftInLanguage : public TextFitOfMessages, public ::testing::WithParamInterface<std::string>
{};

// The languages whose table writes "Tap to start" without a Latin letter: in them an English word left on the
// screen can be told apart.
std::vector<std::string> LanguagesInOtherLetters()
{
    std::vector<std::string> names;
    for (const std::string& language : Languages())
    {
        std::ifstream in(Engine::Resources::AssetsRoot() / "localization" / ("localization_" + language + ".json"));
        const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t key = table.find("\"tap_to_start\"");
        const size_t open = key == std::string::npos ? key : table.find('"', table.find(':', key));
        const size_t close = open == std::string::npos ? open : table.find('"', open + 1);
        if (close != std::string::npos && EnglishWords(table.substr(open + 1, close - open - 1)).empty())
        {
            names.push_back(language);
        }
    }
    return names;
}

// Each hint next to the counter and the score it shows beside in a run, the lose window with each cause and the
// coins line, and the retry's notice on the start screen keep their texts in their boxes and apart.
TEST_P(TextFitOfMessagesInLanguage, EveryHintAndLoseLineFitsBesideWhatShowsWithIt)
{
    const std::string language = GetParam();
    Load(language);
    const std::vector<MessageState> states = MessageStates();
    ASSERT_EQ(states.size(), PlayerHints::HINT_COUNT + 4);
    std::vector<std::string> problems;
    for (const MessageState& state : states)
    {
        state.Apply(true);
        for (std::string& p : Check(language, {state.Name, {}, false}))
        {
            problems.push_back(std::move(p));
        }
        state.Apply(false);
    }
    ExpectNone(problems, language);
}

// In a language written in other letters, no window, message or floating text shows a word in English: every
// text the player reads came from the language's table (the game's title and words used as they stand aside).
TEST_P(EnglishLeftInLanguage, NoWordIsLeftOnAnyWindowMessageOrFloatingText)
{
    const std::string language = GetParam();
    Load(language);
    std::vector<std::string> found;
    for (const View& view : Views())
    {
        Show(view, true);
        for (std::string& f : EnglishLabels(view.Name))
        {
            found.push_back(std::move(f));
        }
        Show(view, false);
    }
    for (const MessageState& state : MessageStates())
    {
        state.Apply(true);
        for (std::string& f : EnglishLabels(state.Name))
        {
            found.push_back(std::move(f));
        }
        state.Apply(false);
    }
    // Floating texts: every effect template with words on it, as the game spawns it.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(Engine::Resources::AssetsRoot() / "templates" / "effects", ec))
    {
        const std::string name = "effects/" + entry.path().stem().string();
        Engine::GameObject* effect = Engine::Instantiate(name);
        if (!effect)
        {
            continue;
        }
        std::vector<Engine::TextMesh3D*> texts;
        effect->GetComponentsInChildren(texts, true);
        for (const Engine::TextMesh3D* text : texts)
        {
            for (const std::string& word : EnglishWords(text->Text))
            {
                found.push_back(name + " '" + text->Text + "' has '" + word + "'");
            }
        }
        World().Destroy(effect);
    }
    _harness->Step();
    // The screens made from templates (consent, loading); the developer panel (--dev only) speaks to developers.
    for (const std::string& screen : ScreenTemplates())
    {
        if (screen == "BRINDLEMOSS_DEV_CANVAS")
        {
            continue;
        }
        Engine::GameObject* root = Engine::Instantiate(screen);
        ASSERT_NE(root, nullptr) << screen;
        const std::string rootName = root->Name();
        _harness->Step(2);
        for (std::string& f : EnglishLabels(screen, rootName))
        {
            found.push_back(std::move(f));
        }
        World().Destroy(root);
        _harness->Step();
    }
    std::string all;
    for (const std::string& f : found)
    {
        all += "\n  " + f;
    }
    EXPECT_TRUE(found.empty()) << found.size() << " English texts in " << language << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitOfMessagesInLanguage, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(LanguagesInOtherLetters, EnglishLeftInLanguage, ::testing::ValuesIn(LanguagesInOtherLetters()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The English-word check finds what a player would see: a label left in English on a Russian screen, and an
// English floating text.
TEST_F(TextFitOfMessages, FindsAnEnglishLabelLeftOnARussianScreen)
{
    Load("russian");
    Engine::Text* tap = World().Find("Canvas/MainScreen/Panel/TapToStart")->GetComponent<Engine::Text>();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(EnglishLabels("start"), std::vector<std::string>{}) << "the start screen is Russian before planting";
    const std::string russian = tap->GetText();
    tap->SetText("Tap to start");
    _harness->Step();
    const std::vector<std::string> found = EnglishLabels("start");
    tap->SetText(russian);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NE(found.front().find("TapToStart 'Tap to start' has 'Tap'"), std::string::npos) << found.front();
    EXPECT_EQ(EnglishWords("Brindlemoss Ball x3: 300 +100 OK"), std::vector<std::string>{});
    EXPECT_EQ(EnglishWords("+ SIZE"), std::vector<std::string>{"SIZE"});
}

} // namespace
