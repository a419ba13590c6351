/*
 * Writes small controller and clip files into a temporary assets root, loads them through
 * animators and checks the error lines that result. A bad or missing file must give one error that
 * names the place, and leave an animator that answers calls but never plays. Load results are
 * cached by name, failures included, so a test that rewrites a file has to clear the cache before
 * loading it again.
 */
#include "AnimationTestSupport.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/SimpleAnimation.h"
#include "engine/platform/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Engine;

namespace
{

// Animation files written for one test into an assets root of its own.
class AnimationFiles : public AnimationTesting::AnimationWorld
{
protected:
    void SetUp() override
    {
        // The base fixture registers the component types and empties the cache, so nothing loaded
        // under the previous assets root is found by name.
        AnimationWorld::SetUp();
        // The test's name is part of the path, so two tests of this fixture do not share a
        // directory.
        _root = std::filesystem::temp_directory_path() /
                ("bmb-animation-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_root / "animations");
        // Kept for TearDown, because the assets root is global and outlives the test.
        _previousRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(_root);
    }

    void TearDown() override
    {
        // The old root comes back before the directory is deleted, so the resource lookup does not
        // point at a removed path. The base class then clears the cache of what was parsed from
        // it.
        Resources::SetAssetsRoot(_previousRoot);
        std::filesystem::remove_all(_root);
        AnimationWorld::TearDown();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the caller loads it. An existing file of that name is overwritten.
        std::ofstream(_root / "animations" / (name + ".json")) << text;
    }

    std::filesystem::path _root;
    std::filesystem::path _previousRoot;
};

} // namespace

TEST_F(AnimationFiles, MalformedControllerIsOneErrorLineAndAnInertAnimator)
{
    struct Case
    {
        const char* Name;
        const char* Text;
        const char* Expected;
    };

    const Case cases[] = {
        {"JSON syntax", "{\n  \"layers\": [\n    {\"states\": [}\n  ]\n}",
         "animations/test_bad.json:3:17: syntax error"},
        {"no layers", R"({"triggers": []})", "animations/test_bad.json: expected \"layers\""},
        {"misspelt key", R"({"layers": [{"name": "Base", "stats": []}]})",
         "animations/test_bad.json: layer 'Base': unknown key 'stats'"},
        {"wrong type", R"({"layers": [{"states": [{"name": "Run", "speed": "fast"}]}]})",
         "layer 'Layer 0': state 'Run': speed: expected a number, got \"fast\""},
        {"clip that exists nowhere", R"({"layers": [{"states": [{"name": "Jump", "clip": "test_nope"}]}]})",
         "state 'Jump': clip 'test_nope' is neither in this file's \"clips\" nor loadable: animation clip "
         "'test_nope' not found (looked for animations/test_nope.json)"},
        {"unknown property",
         R"({"clips": {"Wave": {"curves": [{"path": "Panel", "property": "alpah", "keys": [[0, 1]]}]}},
             "layers": [{"states": [{"name": "Show", "clip": "Wave"}]}]})",
         "animations/test_bad.json: clip 'Wave': unknown property 'alpah' (path 'Panel')"},
        {"exit to a missing state", R"({"layers": [{"states": [{"name": "Jump", "exit": {"to": "Nowhere"}}]}]})",
         "state 'Jump': exit: to: no state 'Nowhere' in this layer"},
        {"transition from a missing state",
         R"({"layers": [{"states": [{"name": "Idle"}], "transitions": [{"trigger": "Go", "from": "Run", "to": "Idle"}]}]})",
         "transitions: 0: from: no state 'Run' in this layer"},
        {"event past the clip's end",
         R"({"clips": {"Beat": {"length": 1, "events": [{"time": 2, "function": "Hit"}]}},
             "layers": [{"states": [{"name": "Beat", "clip": "Beat"}]}]})",
         "clip 'Beat': event 'Hit' at 2.000000 s lies outside the clip's 0..1.000000 s"},
        {"clip file with a syntax error", R"({"layers": [{"states": [{"name": "Blink", "clip": "test_bad_clip"}]}]})",
         "state 'Blink': clip 'test_bad_clip' is neither in this file's \"clips\" nor loadable: "
         "animations/test_bad_clip.json:1:12: syntax error"},
    };
    // Used by the last case alone. The bracket where a value should stand is the 12th character,
    // hence 1:12 in the expected text.
    Write("test_bad_clip", R"({"length": ]})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case reuses the name test_bad. Without this the failure remembered from the
        // previous case would be returned, and the new text would be neither read nor reported.
        AnimationLibrary::ClearCache();
        Write("test_bad", c.Text);
        // Starts after the files are written and before the load, so the count covers this case
        // alone.
        LogCapture log;
        Animator* animator = AnimatedObject("Broken", "test_bad");
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
        EXPECT_TRUE(log.Contains(c.Expected)) << log.Joined();

        // Inert but safe: every call answers and nothing advances.
        EXPECT_EQ(animator->Controller(), nullptr);
        // These names occur in some of the broken files, yet none may have any effect, because no
        // part of a rejected controller is kept.
        animator->Play("Jump", 0, 0.5f);
        animator->SetTrigger("Go");
        animator->ResetTrigger("Go");
        animator->SetSpeed(2.0f);
        EXPECT_EQ(animator->CurrentStateName(), "");
        EXPECT_FALSE(animator->IsInState("Jump"));
        EXPECT_FALSE(animator->HasState("Jump"));
        EXPECT_EQ(animator->NormalizedTime(), 0.0f);
        EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 0u);
        Frames(3, 0.25f);

        // The second animator asks for the same name and must get the remembered failure without
        // another log line.
        AnimatedObject("AlsoBroken", "test_bad");
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "a bad file is reported once, however many animators use it";
        _world.Destroy(&animator->GetGameObject());
        _world.Destroy(_world.Find("AlsoBroken"));
        // Completes both removals, so the next case can create objects of the same names in a
        // world without leftovers.
        _world.Frame(0.0f);
    }
}

TEST_F(AnimationFiles, MissingControllerOrClipIsOneErrorLine)
{
    // One capture spans both halves, so the expected count goes from 1 to 2.
    LogCapture log;
    AnimatedObject("Lost", "test_missing");
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
    EXPECT_TRUE(
        log.Contains("animation controller 'test_missing' not found (looked for animations/test_missing.json)"));

    auto* player = _world.CreateObject("Player")->AddComponent<SimpleAnimation>();
    player->SetClip("test_missing_clip");
    EXPECT_FALSE(player->Play());
    // SetClip and Play together add a single error, whichever of them looks for the clip.
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << log.Joined();
    EXPECT_TRUE(log.Contains("animation clip 'test_missing_clip' not found"));
    Frames(2, 0.25f);
}

// The clip's fault is reported through the controllers that use it: two controllers give two
// lines, each naming its own file once. A good clip is parsed once and handed out again by name.
TEST_F(AnimationFiles, ClipFilesReferencedByNameAreSharedAndReportedOnce)
{
    Write("test_bad_clip", R"({"curves": [{"property": "localScale.q", "keys": [[0, 1]]}]})");
    Write("test_first", R"({"layers": [{"states": [{"name": "Pulse", "clip": "test_bad_clip"}]}]})");
    Write("test_second", R"({"layers": [{"states": [{"name": "Pulse", "clip": "test_bad_clip"}]}]})");
    LogCapture log;
    AnimatedObject("First", "test_first");
    AnimatedObject("Second", "test_second");
    EXPECT_EQ(log.Count(LogLevel::Error, "unknown property 'localScale.q'"), 2)
        << "each controller names its own file: " << log.Joined();
    EXPECT_EQ(log.Count(LogLevel::Error, "animations/test_first.json"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "animations/test_second.json"), 1);

    Write("test_good_clip", R"({"loop": true, "curves": [{"property": "localScale.x", "keys": [[0, 1], [1, 2]]}]})");
    Write("test_third", R"({"layers": [{"states": [{"name": "Pulse", "clip": "test_good_clip"}]}]})");
    Animator* third = AnimatedObject("Third", "test_third");
    // The lines below dereference the controller, so the test has to stop here if it failed to
    // load.
    ASSERT_TRUE(third->Controller());
    // Compares pointers, not contents: loading by name must return the very object that the state
    // holds.
    EXPECT_EQ(third->Controller()->Layers[0].States[0].Clip, AnimationLibrary::LoadClip("test_good_clip"))
        << "one parsed clip, shared";
    // The file gives no length, and its last key lies at 1 s.
    EXPECT_FLOAT_EQ(third->Controller()->Layers[0].States[0].Clip->Length(), 1.0f) << "length from the last key";
}
