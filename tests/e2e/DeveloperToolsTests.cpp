/*
 * Works the developer canvas by taps and typed text, then checks what reached the preferences, the
 * error log, stderr and the frame rate label. Open comes first in each fixture test, because the
 * other helpers go through the harness it builds. Tap and Type find widgets by path and send input
 * through that harness, and the tests tap DevTab before they use anything under Panel. The last
 * test needs no scene and checks the readout's formatting alone.
 */
#include "engine/host/Harness.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/services/FrameRateCounterComponent.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

using Brindlemoss::Services::FrameRateCounterComponent;

namespace
{

class DeveloperTools : public ::testing::Test
{
protected:
    // frameSeconds is the length of one Step, so a test can choose the frame rate it runs at.
    void Open(float frameSeconds = 1.0f / 60.0f)
    {
        Brindlemoss::RegisterGameComponents();
        Engine::HarnessOptions options;
        options.DataDir = _dir.Path();
        options.FrameSeconds = frameSeconds;
        _harness = std::make_unique<Engine::Harness>(options);
        // The panel takes its touches through the scene's event system, as in every scene of the game.
        _harness->World().CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
        ASSERT_NE(Engine::Instantiate("BRINDLEMOSS_DEV_CANVAS"), nullptr);
        _harness->Step();
    }

    // Paths are relative to the canvas: "Panel/Level" looks up
    // "BRINDLEMOSS_DEV_CANVAS/Panel/Level".
    Engine::GameObject& Ui(const std::string& path)
    {
        Engine::GameObject* object = H().World().Find("BRINDLEMOSS_DEV_CANVAS/" + path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }

    // Aims at the middle of the object's Graphic, so the path has to name an object that carries
    // one.
    void Tap(const std::string& path) { H().Tap(Ui(path).GetComponent<Engine::Graphic>()->ScreenRect().Center()); }

    // Taps the field, erases what it holds and types text, as a person at a keyboard would.
    void Type(const std::string& field, const std::string& text)
    {
        Tap("Panel/" + field);
        auto* input = Ui("Panel/" + field).GetComponent<Engine::InputField>();
        // The bound is read again on each pass, so this sends one backspace per character only as
        // long as the text stays unchanged until the Step below takes the input in.
        for (size_t i = 0; i < input->GetText().size(); ++i)
        {
            H().World().GetInput().TypeBackspace();
        }
        H().World().GetInput().TypeText(text);
        H().Step();
        EXPECT_EQ(input->GetText(), text);
    }

    Engine::Harness& H() { return *_harness; }

    const std::filesystem::path& DataDir() const { return _dir.Path(); }

private:
    // Declared before the harness so that it is destroyed after it: the store's directory outlives
    // the game using it.
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};

} // namespace

TEST_F(DeveloperTools, TheLevelFieldStoresOnlyAWholeNumberAboveZero)
{
    struct Case
    {
        const char* Typed;
        int Stored; // -1: nothing stored
        bool Console;
    };

    // Text that is not a whole number is printed on stderr as well as logged; empty, zero and
    // negative input is logged only.
    const Case cases[] = {
        {"", -1, false}, {"0", -1, false}, {"-3", -1, false}, {"abc", -1, true}, {"12x", -1, true}, {"12", 12, false},
    };
    Open();
    Tap("DevTab");
    ASSERT_TRUE(Ui("Panel").ActiveInHierarchy());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("typed '") + c.Typed + "'");
        // Without this a number stored by an earlier case could pass for this one's; with the key
        // gone, GetInt falls back to -1.
        H().Prefs().DeleteKey("clevel");
        Type("Level", c.Typed);
        // Both captures start after the typing, so they hold only what the button causes.
        Engine::LogCapture log;
        testing::internal::CaptureStderr();
        Tap("Panel/ApplyLevel");
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(H().Prefs().GetInt("clevel", -1), c.Stored);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Invalid new level index"), c.Stored < 0 ? 1 : 0);
        EXPECT_EQ(!console.empty(), c.Console) << console;
    }
}

TEST_F(DeveloperTools, TheCohortFieldWritesTheOverrideKeyAndLeavesTheCohortAlone)
{
    Open();
    H().Prefs().SetString("cohort", "control");
    Tap("DevTab");
    Engine::LogCapture log;
    // Nothing has been typed yet: this is the refused case, with one error and no key written.
    Tap("Panel/ApplyCohort");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Invalid cohort name"), 1);
    EXPECT_FALSE(H().Prefs().HasKey("HexmoorKit_Cohort"));
    Type("Cohort", "v183ads45");
    Tap("Panel/ApplyCohort");
    EXPECT_EQ(H().Prefs().GetString("HexmoorKit_Cohort"), "v183ads45");
    EXPECT_EQ(H().Prefs().GetString("cohort"), "control");
}

TEST_F(DeveloperTools, ASaveThatCannotReachTheDiskAtOnceIsPrintedAndLogged)
{
    Open();
    Tap("DevTab");
    // Another copy of the game holds the store's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((DataDir() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the
    // game's saves are refused until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    struct Case
    {
        const char* Field;
        const char* Button;
        const char* Error;
    };
    // A failed cohort save has its own message, distinct from the "Invalid cohort name" logged for
    // an empty field.
    const Case cases[] = {
        {"Level", "Panel/ApplyLevel", "Invalid new level index"},
        {"Cohort", "Panel/ApplyCohort", "Invalid new cohort"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Field);
        // "12" is acceptable as a level and as a cohort, which leaves the locked store as the only
        // cause of an error.
        Type(c.Field, "12");
        Engine::LogCapture log;
        testing::internal::CaptureStderr();
        Tap(c.Button);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, c.Error), 1) << log.Joined();
        EXPECT_FALSE(console.empty());
    }
    EXPECT_EQ(H().Prefs().GetInt("clevel"), 12) << "the run goes on with it";
    // Frees the lock before the fixture takes the harness down.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(DeveloperTools, TheFrameRateReadoutShowsOnlyWithItsToggleAndSettlesOnSteadyFrames)
{
    // Frames of 0.02 s give the readout expected below: 20.0 ms, and 1 / 0.02 = 50 fps.
    Open(0.02f);
    auto& label = Ui("FrameRateText");
    H().Step(10);
    EXPECT_FALSE(label.ActiveSelf()) << "nothing shows until the toggle is on";
    Tap("DevTab");
    Tap("Panel/FrameRate");
    // 200 frames of 0.02 s are 4 s, time for the readout to settle.
    H().Step(200);
    ASSERT_TRUE(label.ActiveSelf());
    EXPECT_EQ(label.GetComponent<Engine::Text>()->GetText(), "20.0 ms (50 fps  0.02)");
    Tap("Panel/FrameRate");
    H().Step();
    EXPECT_FALSE(label.ActiveSelf());
}

TEST(FrameRateReadout, Formats)
{
    // The first argument gives both leading figures: 0.0166667 s is 16.7 ms, and its inverse is 60
    // fps. The second is printed as it is, in seconds.
    EXPECT_EQ(FrameRateCounterComponent::ReadoutText(0.0166667f, 0.016f), "16.7 ms (60 fps  0.016)");
    EXPECT_EQ(FrameRateCounterComponent::ReadoutText(0.1f, 0.25f), "100.0 ms (10 fps  0.25)");
}
