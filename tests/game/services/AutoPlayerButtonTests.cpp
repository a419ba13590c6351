// The built-in player's taps on buttons: it finds a button by name where a person would see it, under the window
// it looks in, and taps it through the same touches a person makes.
#include "engine/ui/Button.h"
#include "engine/ui/UiTestSupport.h"

#include "game/core/GameComponents.h"
#include "game/services/AutoPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Brindlemoss::Services::AutoPlayer;
using UiTesting::PointAt;

namespace
{

// Two windows side by side that share a button name, a third whose content is hidden, and a button of its own
// on the canvas; each button says when it is clicked.
class PlayerTaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        left = ui.Rect("Left", PointAt(0.25f, 0.5f, 250.0f, 400.0f));
        right = ui.Rect("Right", PointAt(0.75f, 0.5f, 250.0f, 400.0f));
        prize = ui.Rect("Prize", PointAt(0.5f, 0.85f, 500.0f, 200.0f));
        content = ui.Rect("Content", UiTesting::Stretch(), prize);
        ButtonAt("Left/ContinueButton", "ContinueButton", left);
        ButtonAt("Right/ContinueButton", "ContinueButton", right);
        ButtonAt("Right/SkipButton", "SkipButton", right, 0.2f);
        ButtonAt("Prize/Box0", "Box0", content);
        ButtonAt("RefuseButton", "RefuseButton", nullptr, 0.1f);
        content->SetActive(false);
        player = ui.World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        ui.Driver().Step();
    }

    void ButtonAt(const std::string& label, const std::string& name, Engine::GameObject* parent, float y = 0.5f)
    {
        Engine::GameObject* object = ui.Panel(name, PointAt(0.5f, y, 120.0f, 60.0f), parent);
        connections.push_back(
            object->AddComponent<Engine::Button>()->AddClickListener([this, label] { clicked.push_back(label); }));
    }

    UiTesting::UiScene ui;
    Engine::GameObject* left = nullptr;
    Engine::GameObject* right = nullptr;
    Engine::GameObject* prize = nullptr;
    Engine::GameObject* content = nullptr;
    AutoPlayer* player = nullptr;
    std::vector<std::string> clicked;
    std::vector<Engine::UiConnection> connections;
};

} // namespace

// Within one update the player looks for several buttons in turn, in several windows, as it answers a screen; the
// first one it finds pressable is tapped, and the next update looks at the screen afresh.
TEST_F(PlayerTaps, EachLookFindsTheButtonOfThatNameUnderItsOwnWindow)
{
    struct Look
    {
        std::string Name;
        Engine::GameObject* Root;
        bool Tapped;
    };

    struct Update
    {
        std::string Name;
        std::vector<Look> Looks;
        std::vector<std::string> Clicked;
        bool ShowPrize = false; // the prize window's content shows before the update
    };

    const std::vector<Update> updates = {
        {"a hidden button, one not there, then one in the right window",
         {{"Box0", prize, false},
          {"CancelButton", prize, false},
          {"SkipButton", left, false},
          {"ContinueButton", right, true}},
         {"Right/ContinueButton"}},
        {"the left window after the right one", {{"SkipButton", right, true}}, {"Right/SkipButton"}},
        {"then the left", {{"ContinueButton", left, true}}, {"Left/ContinueButton"}},
        {"anywhere after a window: the first of the name",
         {{"Box0", prize, false}, {"RefuseButton", left, false}, {"ContinueButton", nullptr, true}},
         {"Left/ContinueButton"}},
        {"one outside every window", {{"SkipButton", left, false}, {"RefuseButton", nullptr, true}}, {"RefuseButton"}},
        {"the prize shown since the last update", {{"Box0", prize, true}}, {"Prize/Box0"}, true},
    };
    for (const Update& update : updates)
    {
        SCOPED_TRACE(update.Name);
        if (update.ShowPrize)
        {
            content->SetActive(true);
        }
        ui.Driver().Step(); // a fresh update looks at the screen as it is now
        clicked.clear();
        for (const Look& look : update.Looks)
        {
            SCOPED_TRACE(look.Name);
            EXPECT_EQ(player->PressButton(look.Name, look.Root), look.Tapped);
        }
        ui.Driver().Step(2);
        EXPECT_EQ(clicked, update.Clicked);
    }
}
