/*
 * Runs a button and a slider in a scripted scene and checks what their listeners hear. Input
 * arrives as taps and drags through the scene's driver or as direct calls such as Click and
 * SetValue. The listeners write into local vectors captured by reference, so order and number of
 * calls can be compared afterwards. A listener stays attached as long as the connection returned
 * for it, so the tests hold on to those objects.
 */
#include "UiTestSupport.h"

#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using UiTesting::PointAt;
using UiTesting::UiScene;

TEST(UiControls, ClickListenersLastAsLongAsTheirConnections)
{
    UiScene scene;
    auto* button = scene.Panel("Button", PointAt(0.5f, 0.5f, 200.0f, 100.0f))->AddComponent<Button>();
    std::vector<std::string> heard;

    UiConnection first = button->AddClickListener([&] { heard.push_back("first"); });
    // Declared before the listener is added, because the listener captures it by reference and
    // resets its own connection through it.
    std::optional<UiConnection> once;
    once = button->AddClickListener([&] {
        heard.push_back("once");
        once.reset(); // removes itself while the click is being delivered
    });
    UiConnection throwing = button->AddClickListener([] { throw std::runtime_error("listener failed"); });
    UiConnection last = button->AddClickListener([&] { heard.push_back("last"); });

    LogCapture log;
    // Listeners run in the order they were added, and the third one's exception ends up in the log
    // instead of leaving Tap.
    scene.Driver().Tap(scene.CenterOf(button->GetGameObject()));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "once", "last"})) << "a throwing listener stops no other";
    EXPECT_TRUE(log.Contains("listener failed"));

    heard.clear();
    first.Disconnect();
    throwing.Disconnect();
    // One listener is left: "once" removed itself during the tap, and two more were disconnected
    // just above.
    button->Click();
    EXPECT_EQ(heard, (std::vector<std::string>{"last"}));

    heard.clear();
    {
        UiConnection scoped = button->AddClickListener([&] { heard.push_back("scoped"); });
    }
    button->Click();
    EXPECT_EQ(heard, (std::vector<std::string>{"last"})) << "a connection that went took its listener along";

    scene.World().Destroy(&button->GetGameObject());
    scene.Driver().Step();
    last.Disconnect(); // the button is gone; disconnecting is still safe
    EXPECT_FALSE(last.Connected());
}

TEST(UiControls, SliderShowsItsValueThroughTheFillAndFollowsADrag)
{
    UiScene scene;
    // A 400-pixel track across the middle, [70, 470] in x, with a background image that touches hit; the fill
    // stretches over it from the left.
    GameObject* track = scene.Panel("Progress", PointAt(0.5f, 0.5f, 400.0f, 40.0f));
    GameObject* area = scene.Rect("FillArea", UiTesting::Stretch(), track);
    GameObject* fillObject = scene.Panel("Fill", UiTesting::Stretch(), area);
    auto* slider = track->AddComponent<Slider>();
    slider->SetRange(0.0f, 200.0f);
    slider->SetFillRect(fillObject->GetComponent<RectTransform>());
    std::vector<float> changes;
    const UiConnection connection = slider->AddValueChangedListener([&](float v) { changes.push_back(v); });

    struct Case
    {
        float Set;
        float ExpectedValue;
        float ExpectedFillRight; // screen x of the fill's right edge
    };

    // The value maps linearly onto the track: 50 of 200 is a quarter, so the fill ends at 70 +
    // 0.25 × 400 = 170. 500 and -3 are clamped to 200 and 0, the two ends of the track.
    const Case cases[] = {{50.0f, 50.0f, 170.0f}, {500.0f, 200.0f, 470.0f}, {-3.0f, 0.0f, 70.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("set " + std::to_string(c.Set));
        slider->SetValue(c.Set);
        EXPECT_FLOAT_EQ(slider->Value(), c.ExpectedValue);
        EXPECT_NEAR(fillObject->GetComponent<RectTransform>()->ScreenRect().Max.x, c.ExpectedFillRight, 1e-3f);
        EXPECT_NEAR(fillObject->GetComponent<RectTransform>()->ScreenRect().Min.x, 70.0f, 1e-3f);
    }
    // Listeners get the clamped value, not the one passed in.
    EXPECT_EQ(changes, (std::vector<float>{50.0f, 200.0f, 0.0f}));

    // A filled image takes the value as its fill amount instead.
    auto* image = fillObject->GetComponent<Image>();
    image->FillMethod = ImageFillMethod::Horizontal;
    slider->SetValue(150.0f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.75f);

    // Pressed a quarter along the track, then dragged to three tenths.
    scene.Driver().Drag({170.0f, 480.0f}, {190.0f, 480.0f}, 2);
    EXPECT_NEAR(slider->Value(), 60.0f, 1e-3f);
    // The press at x = 170 gives (170 - 70) / 400 × 200 = 50. It is third from the end because the
    // two drag steps each report a change after it, so another step count needs another index.
    EXPECT_NEAR(changes[changes.size() - 3], 50.0f, 1e-3f) << "the press set the value where the finger went down";

    slider->Interactable = false;
    // x = 400 would set 165 if the touch were taken.
    scene.Driver().Tap({400.0f, 480.0f});
    EXPECT_NEAR(slider->Value(), 60.0f, 1e-3f) << "a slider that is not interactable ignores touches";
}
