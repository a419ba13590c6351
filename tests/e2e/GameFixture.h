#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationLibrary.h"
#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelsManager.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "sdk/analytics/GameAnalytics.h"
#include "support/FreshGame.h"
#include "support/TempDir.h"

// Level files that only tests play, served under names no real level uses ("Test...").
class TestLevels
{
public:
    static void Put(const std::string& name, const std::string& text)
    {
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
                auto it = Files().find(std::string(path));
                return it == Files().end() ? std::nullopt : std::optional<std::string>(it->second);
            });
        }
        Files()["levels/" + name + ".json"] = text;
        Engine::Resources::ClearCache();
        // A level's track animation is built from its file too.
        Engine::AnimationLibrary::ClearCache();
    }

private:
    static std::map<std::string, std::string>& Files()
    {
        static std::map<std::string, std::string> files;
        return files;
    }
};

// The real main scene, headless, on a store of the test's own, with the game-analytics stand-in writing there.
class GameFixture : public ::testing::Test
{
protected:
    using GameManager = Brindlemoss::Casual::SDK::GameManager;

    void SetUp() override
    {
        StartFreshGame(_dir.Path());
    }

    void TearDown() override
    {
        _harness.reset();
        Sdk::GameAnalytics::Shutdown();
    }

    // Opens the harness on the test's store; seed lets a test write keys first.
    Engine::Harness& Open(float frameSeconds = 1.0f / 60.0f)
    {
        Engine::HarnessOptions options;
        options.DataDir = _dir.Path();
        options.FrameSeconds = frameSeconds;
        _harness = std::make_unique<Engine::Harness>(options);
        // The daily reward would open its window over the main screen on a fresh store: tests that are not
        // about it start with today's reward claimed.
        if (!DailyRewardDue && !_harness->Prefs().HasKey(GameManager::LAST_DAILY_REWARD))
        {
            _harness->Prefs().SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
        }
        return *_harness;
    }

    // Ends the run (the store file stays); Open starts the next.
    void Close() { _harness.reset(); }

    // Leave the store without a claimed daily reward (the first start then shows the calendar).
    bool DailyRewardDue = false;

    // Loads the main scene; levels, when given, replace the catalogue's list before anything starts.
    GameManager& StartMainScene(const std::vector<std::string>& levels = {})
    {
        if (!_harness)
        {
            Open();
        }
        EXPECT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        if (!levels.empty())
        {
            Brindlemoss::Casual::SDK::LevelsManager::Instance()->Levels = levels;
        }
        _harness->Step();
        GameManager* game = GameManager::Instance();
        EXPECT_NE(game, nullptr);
        return *game;
    }

    // Writes keys into the store file before the game opens it, as another program would.
    void WriteStore(const std::function<void(Engine::PreferencesStore&)>& write)
    {
        auto store = Engine::PreferencesStore::Open(_dir.Path());
        write(*store);
    }

    std::vector<std::string> AnalyticsLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(_dir.Path() / "analytics" / "game_analytics.jsonl");
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    Engine::Harness& H() { return *_harness; }
    const std::filesystem::path& DataDir() const { return _dir.Path(); }

private:
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};
