#pragma once

// The game's main scene in the shared offscreen window, with fresh services and a data directory of its own:
// what the screenshot tests of the level, the windows and the meta game start from.
#include "ScreenshotChecks.h"

#include "engine/host/Harness.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/analytics/GameAnalytics.h"
#include "support/FreshGame.h"
#include "support/TempDir.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class MainSceneFixture : public RenderFixture
{
protected:
    using GameManager = Brindlemoss::Casual::SDK::GameManager;

    void SetUp() override
    {
        RenderFixture::SetUp();
        StartFreshGame(_dir.Path());
    }

    void TearDown() override
    {
        Renderer().SetInterfaceVisible(true);
        _harness.reset();
        Sdk::GameAnalytics::Shutdown();
    }

    // Loads the main scene after `store` has written what the player saved before, and draws nothing yet.
    void Start(const std::function<void(Engine::PreferencesStore&)>& store = {})
    {
        Engine::HarnessOptions options;
        options.ScreenWidth = Width();
        options.ScreenHeight = Height();
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        if (store)
        {
            store(_harness->Prefs());
        }
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        World().SetScreenSize(Width(), Height());
        _harness->Step();
        _game = GameManager::Instance();
        ASSERT_NE(_game, nullptr);
    }

    // Today's daily reward already claimed: the calendar stays shut and the main screen is what shows.
    static void DailyRewardClaimed(Engine::PreferencesStore& prefs)
    {
        prefs.SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
    }

    Engine::Runtime& World() { return _harness->World(); }

    // The frame as it is now (the world does not move between the two), with and without the interface.
    void Shoot(const std::string& name)
    {
        Renderer().SetInterfaceVisible(true);
        _picture = RenderFrames(World());
        Renderer().SetInterfaceVisible(false);
        Renderer().RenderFrame(World(), Width(), Height());
        _world = Read();
        Renderer().SetInterfaceVisible(true);
        ScreenshotChecks::KeepForEyes(_picture, name);
    }

    Engine::GameObject& Ui(const std::string& path)
    {
        Engine::GameObject* object = World().Find("Canvas/" + path);
        if (!object)
        {
            throw std::runtime_error("no interface object Canvas/" + path);
        }
        return *object;
    }

    bool Pressable(const std::string& path)
    {
        const auto* button = Ui(path).GetComponent<Engine::Button>();
        return button && Brindlemoss::Services::AutoPlayer::CanPress(*button);
    }

    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
    GameManager* _game = nullptr;
    Picture _picture;
    Picture _world;
};
