// Windows hand over without showing their texts over each other: a closing window has faded out before the
// screen that follows it starts to show.
#include "GameFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

class WindowFade : public GameFixture
{
protected:
    // A missing or inactive panel counts as fully transparent, so callers can compare two windows
    // without asking whether either is on.
    float Alpha(const std::string& window)
    {
        const Engine::GameObject* panel = H().World().Find("Canvas/" + window + "/Panel");
        return panel && panel->ActiveInHierarchy() ? Engine::CanvasGroup::GroupAlpha(*panel) : 0.0f;
    }
};

} // namespace

TEST_F(WindowFade, TheClosingWindowIsGoneBeforeTheNextScreenShows)
{
    struct Case
    {
        const char* Name;
        const char* Closing;
        std::function<void(GameManager&)> Open;
        const char* Button;
    };

    // The first argument of LevelCompleted decides the window: false opens the win window, true
    // the lose window.
    const Case cases[] = {
        {"continue from the win window", "WinWindow", [](GameManager& g) { g.LevelCompleted(false, false, 0); },
         "Canvas/WinWindow/Panel/ContinueGroup/Panel/ContinueButton"},
        {"restart from the lose window", "LoseWindow", [](GameManager& g) { g.LevelCompleted(true, false, 1); },
         "Canvas/LoseWindow/Panel/ContinueGroup/Panel/RestartButton"},
        {"closing the settings", "Settings", [](GameManager& g) { g.Gui->OpenSettings(true); },
         "Canvas/Settings/Panel/Card/CloseButton"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Two levels are set up, so that there is another one to continue to after a win.
        TestLevels::Put("Test90_meadow", END_LEVEL);
        TestLevels::Put("Test91_meadow", END_LEVEL);
        GameManager& game = StartMainScene({"Test90_meadow", "Test91_meadow"});
        // The end windows need a level in play, so the tap starts one. The settings are opened
        // from the main screen instead.
        if (std::string(c.Closing) != "Settings")
        {
            H().Tap({270, 300});
            H().StepSeconds(0.5f);
        }
        c.Open(game);
        H().StepSeconds(4.0f);
        // The window must be fully shown first, or the loop would not be watching a fade from the
        // start.
        ASSERT_GT(Alpha(c.Closing), 0.99f);
        const auto* button = H().World().Find(c.Button)->GetComponent<Engine::Graphic>();
        H().Tap(button->ScreenRect().Center());
        // Without this flag a main screen that never appeared would pass, since the overlap check
        // needs both windows visible.
        bool nextShown = false;
        for (int frame = 0; frame < 60; ++frame)
        {
            H().Step();
            const float closing = Alpha(c.Closing);
            const float next = Alpha("MainScreen");
            // Checked after every single step, because an overlap of one frame is already a
            // failure. Up to 0.01 counts as invisible.
            EXPECT_FALSE(closing > 0.01f && next > 0.01f)
                << "frame " << frame << ": " << c.Closing << " at " << closing << " over the main screen at " << next;
            nextShown = nextShown || next > 0.99f;
        }
        EXPECT_TRUE(nextShown) << "the main screen comes back";
    }
}
