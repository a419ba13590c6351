/*
 * Starts the program at its loading scene on a temporary data directory and gives tests the means
 * to prepare that directory, drive the consent screen and read back what the services recorded. A
 * test writes its store or files first, then calls Launch, then steps and taps through H(). The
 * services keep static state within one process, so ForgetLaunch wipes it around each test and
 * before each launch. The directory stays for the whole test, so a second Launch finds what the
 * first one left.
 */
#pragma once

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Graphic.h"

#include "game/core/GameComponents.h"
#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/BrindlemossGDPRCanvas.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/BuildSettings.h"
#include "game/services/ServicesInitializer.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/analytics/CrashlyticsInit.h"
#include "game/services/analytics/FacebookService.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"
#include "game/services/analytics/TenjinService.h"

#include "sdk/Dispatcher.h"
#include "sdk/analytics/Attribution.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/analytics/RevenueAnalytics.h"
#include "sdk/analytics/Social.h"
#include "sdk/crash/CrashReporter.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Forgets everything a launch of the program keeps in memory: the services' static state and the stand-ins.
inline void ForgetLaunch()
{
    using namespace Brindlemoss::Services;
    // This state is static and would otherwise pass from one test, or one launch, to the next
    // within the same process.
    ServicesInitializer::ResetRun();
    BrindlemossGDPR::Reset();
    GameAnalyticsSDKService::Reset();
    CrashlyticsInit::Reset();
    TenjinService::Reset();
    FacebookService::Reset();
    BrindlemossAbTestManager::Reset();
    BrindlemossAdsManager::Reset();
    BrindlemossLocalization::Reset();
    BuildSettings::Reset();
    // A plain flag with no reset of its own, so it is put back to true by hand.
    SdkLogger::EnabledLogs = true;
    Sdk::GameAnalytics::Shutdown();
    Sdk::CrashReporter::Shutdown();
    Sdk::RevenueAnalytics::Shutdown();
    Sdk::Attribution::Shutdown();
    Sdk::Social::Shutdown();
    Sdk::Dispatcher::Reset();
}

// The program's start: the loading scene, headless, on a data directory of the test's own. Launch() may be
// called again to start the program anew on the same directory.
class ServicesFixture : public ::testing::Test
{
protected:
    // Paths relative to the data directory; RecordSizes reports on each of them.
    static constexpr const char* RECORDS[] = {"analytics/game_analytics.jsonl", "crash/events.jsonl",
                                              "analytics/revenue.jsonl", "analytics/attribution.jsonl",
                                              "analytics/social.jsonl"};

    // Does not start the program: a test calls Launch itself, after writing the files that the
    // start should find.
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        ForgetLaunch();
    }

    void TearDown() override
    {
        // The world goes before the static state is cleared, so none of its objects is left
        // running on services already reset.
        _harness.reset();
        ForgetLaunch();
    }

    // Destroys the previous harness, so references from an earlier Launch or H(), and pointers
    // into its world, must not be used afterwards.
    Engine::Harness& Launch()
    {
        _harness.reset();
        ForgetLaunch();
        Engine::HarnessOptions options;
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        EXPECT_TRUE(_harness->LoadScene("loading_scene"));
        return *_harness;
    }

    // Writes keys into the store before the program opens it.
    void WriteStore(const std::function<void(Engine::PreferencesStore&)>& write)
    {
        auto store = Engine::PreferencesStore::Open(_dir.Path());
        write(*store);
    }

    // Creates missing folders on the way and replaces the file's earlier content.
    void WriteFile(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((_dir.Path() / relative).parent_path());
        std::ofstream(_dir.Path() / relative) << text;
    }

    // A file that does not exist gives an empty list, not an error.
    std::vector<std::string> Lines(const std::string& relative) const
    {
        std::vector<std::string> lines;
        std::ifstream in(_dir.Path() / relative);
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    // Sizes are in lines, not bytes. A record not yet written is listed with 0, so maps taken
    // before and after a step can be compared key by key.
    std::map<std::string, size_t> RecordSizes() const
    {
        std::map<std::string, size_t> sizes;
        for (const char* record : RECORDS)
        {
            sizes[record] = Lines(record).size();
        }
        return sizes;
    }

    std::string SceneName() { return H().World().ActiveScene().Name(); }

    bool InMainScene() { return SceneName() == "main_scene_182_easy"; }

    // Null while no consent canvas is live; ConsentShown and TapConsent check for that.
    Brindlemoss::Services::BrindlemossGDPRCanvas* Consent()
    {
        return Brindlemoss::Services::BrindlemossGDPR::LiveCanvas();
    }

    bool ConsentShown()
    {
        auto* screen = Consent();
        return screen && screen->GetGameObject().Find("Panel") &&
               screen->GetGameObject().Find("Panel")->ActiveInHierarchy();
    }

    // Taps the centre of the object at path (from a root of any loaded scene) the way a finger would.
    void TapAt(Engine::GameObject& object)
    {
        auto* graphic = object.GetComponent<Engine::Graphic>();
        ASSERT_NE(graphic, nullptr) << object.Name();
        H().Tap(graphic->ScreenRect().Center());
    }

    // The path starts at the consent canvas, not at a scene root. A failed assertion ends this
    // helper but not its caller.
    void TapConsent(const std::string& path)
    {
        ASSERT_NE(Consent(), nullptr);
        Engine::GameObject* object = Consent()->GetGameObject().Find(path);
        ASSERT_NE(object, nullptr) << path;
        TapAt(*object);
    }

    // Ticks the box and presses OK on a shown consent screen, waiting for its fade-in first.
    void AcceptThroughScreen()
    {
        ASSERT_TRUE(H().StepUntil([&] { return ConsentShown(); }, 1.0f));
        H().StepSeconds(0.5f);
        TapConsent("Panel/Card/AcceptButton");
        TapConsent("Panel/Card/OKButton");
    }

    // Returns false when the time runs out, so the caller has to check the result.
    bool StepUntilMainScene(float seconds = 10.0f)
    {
        return H().StepUntil([&] { return InMainScene(); }, seconds);
    }

    // Valid only after Launch; before it there is no harness to refer to.
    Engine::Harness& H() { return *_harness; }

    const std::filesystem::path& DataDir() const { return _dir.Path(); }

private:
    // Declared before the harness and therefore destroyed after it, so the directory outlasts the
    // program that uses it.
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};
