/*
 * Checks what makes UI visible and how strongly: alphas of nested groups, animation clips that
 * drive alpha, fill, colour and rectangles, and the text dump of what is shown. The scenes are
 * built in code, and the animated ones are advanced with World().Frame in steps of 0.25 seconds,
 * so the expected values can be worked out from the keys of the curves. The dump is compared as
 * one exact string, which fixes its order and format as well as its content.
 */
#include "UiTestSupport.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;
using UiTesting::PointAt;
using UiTesting::Stretch;
using UiTesting::UiScene;

namespace
{

// A null parent puts the label straight under the canvas, as Rect does.
Text* Label(UiScene& scene, const std::string& name, const std::string& text, GameObject* parent)
{
    auto* label = scene.Rect(name, PointAt(0.5f, 0.5f, 200.0f, 50.0f), parent)->AddComponent<Text>();
    label->SetText(text);
    return label;
}

} // namespace

// The result is the image's own alpha, 0.8, times each enabled group above it, with every group's
// alpha limited to 1. Two half groups give 0.8 × 0.5 × 0.5 = 0.2, and a window alpha of 3 counts
// as 1, giving 0.8 × 0.5 = 0.4.
TEST(UiVisibility, GroupAlphasMultiplyDownTheTree)
{
    UiScene scene;
    GameObject* window = scene.Rect("Window", Stretch());
    auto* windowGroup = window->AddComponent<CanvasGroup>();
    GameObject* panel = scene.Rect("Panel", Stretch(), window);
    auto* panelGroup = panel->AddComponent<CanvasGroup>();
    auto* image = scene.Panel("Icon", PointAt(0.5f, 0.5f, 50.0f, 50.0f), panel)->GetComponent<Image>();
    image->SetColor({1.0f, 1.0f, 1.0f, 0.8f});

    struct Case
    {
        const char* Name;
        float WindowAlpha;
        float PanelAlpha;
        bool PanelGroupEnabled;
        float Expected;
    };

    const Case cases[] = {
        {"no fading", 1.0f, 1.0f, true, 0.8f},
        {"two half groups", 0.5f, 0.5f, true, 0.2f},
        {"a disabled group counts for nothing", 0.5f, 0.1f, false, 0.4f},
        {"an outer group at zero hides everything inside", 0.0f, 1.0f, true, 0.0f},
        {"alphas beyond one are read as one", 3.0f, 0.5f, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The scene is shared by all cases, so each case sets all three inputs and nothing is left
        // over from the one before.
        windowGroup->Alpha = c.WindowAlpha;
        panelGroup->Alpha = c.PanelAlpha;
        panelGroup->SetEnabled(c.PanelGroupEnabled);
        // No frame is run between the change and the check; the effective alpha must follow the
        // groups at once.
        EXPECT_NEAR(image->EffectiveAlpha(), c.Expected, 1e-6f);
    }
}

// One clip drives three objects through paths relative to the window that holds the Animator,
// where the empty path is the window itself. "alpha" goes to the CanvasGroup on the window but to
// the text colour on the label, which has no group.
TEST(UiVisibility, ClipsAnimateAlphaFillColourAndRects)
{
    UiScene scene;
    GameObject* window = scene.Rect("Window", PointAt(0.5f, 0.5f, 300.0f, 300.0f));
    auto* group = window->AddComponent<CanvasGroup>();
    GameObject* barObject = scene.Panel("Bar", PointAt(0.5f, 0.2f, 100.0f, 20.0f), window);
    auto* bar = barObject->GetComponent<Image>();
    bar->FillMethod = ImageFillMethod::Horizontal;
    Text* label = Label(scene, "Label", "LEVEL 3", window);
    label->SetColor({0.0f, 0.0f, 0.0f, 1.0f});

    std::string error;
    // The last curve asks for a fill on a Text, which has none. It is there for the warning count
    // at the end of the test.
    auto controller = AnimationLibrary::ParseController(R"({"layers": [{"name": "Base", "states": [
        {"name": "ShowWindow", "clip": {"length": 1, "curves": [
            {"path": "", "property": "alpha", "keys": [[0, 0], [1, 1]]},
            {"path": "", "property": "anchoredPosition.y", "keys": [[0, -200], [1, 0]]},
            {"path": "Bar", "property": "fill", "keys": [[0, 0], [1, 0.5]]},
            {"path": "Bar", "property": "sizeDelta.x", "keys": [[0, 100], [1, 300]]},
            {"path": "Label", "property": "alpha", "keys": [[0, 1], [1, 0]]},
            {"path": "Label", "property": "color.r", "keys": [[0, 0], [1, 1]]},
            {"path": "Label", "property": "fill", "keys": [[0, 0], [1, 1]]}
        ]}}]}]})",
                                                        "window", "window.json", &error);
    ASSERT_NE(controller, nullptr) << error;
    window->AddComponent<Animator>()->SetController(controller);

    // Quarter-second frames (a longer frame would be clamped to the world's maximum frame time).
    struct Step
    {
        int Frames;
        float GroupAlpha;
        float PositionY;
        float Fill;
        float BarWidth;
        float LabelAlpha;
        float LabelRed;
    };

    // At 0.25 s the y position is -200 + 0.25 × 200 = -150 and the bar is 100 + 0.25 × 200 = 150
    // wide. The last step runs to 1.5 s, past the clip's length of 1, and expects the values of
    // the last keys to hold.
    const Step steps[] = {{1, 0.25f, -150.0f, 0.125f, 150.0f, 0.75f, 0.25f},
                          {1, 0.5f, -100.0f, 0.25f, 200.0f, 0.5f, 0.5f},
                          {4, 1.0f, 0.0f, 0.5f, 300.0f, 0.0f, 1.0f}};
    // Starts before the first frame, because the warning about the label's fill can come with the
    // first sample.
    LogCapture log;
    float elapsed = 0.0f;
    for (const Step& step : steps)
    {
        for (int i = 0; i < step.Frames; ++i)
        {
            scene.World().Frame(0.25f);
            elapsed += 0.25f;
        }
        SCOPED_TRACE("at " + std::to_string(elapsed) + " s");
        EXPECT_NEAR(group->Alpha, step.GroupAlpha, 1e-5f);
        EXPECT_NEAR(window->GetComponent<RectTransform>()->AnchoredPosition().y, step.PositionY, 1e-3f);
        EXPECT_NEAR(bar->FillAmount(), step.Fill, 1e-5f);
        EXPECT_NEAR(barObject->GetComponent<RectTransform>()->SizeDelta().x, step.BarWidth, 1e-3f);
        EXPECT_NEAR(label->GetColor().a, step.LabelAlpha, 1e-5f) << "a label without a group fades by its colour";
        EXPECT_NEAR(label->GetColor().r, step.LabelRed, 1e-5f);
        // The label still lies under the window's group, so both fades multiply: at 0.25 s that is
        // 0.75 × 0.25 = 0.1875.
        EXPECT_NEAR(label->EffectiveAlpha(), step.LabelAlpha * step.GroupAlpha, 1e-5f);
    }
    // The position has reached 0 by now, which leaves the window centred on its anchor at 0.5 ×
    // 960 = 480.
    EXPECT_NEAR(window->GetComponent<RectTransform>()->ScreenRect().Center().y, 480.0f, 1e-3f)
        << "the animated position moves the rectangle";
    EXPECT_EQ(log.Count(LogLevel::Warning, "'fill' on '/Canvas/Window/Label'"), 1)
        << "a property the object cannot take is reported once, not every frame";
}

// The alpha channel remembers which objects fade through a group: a group added to a label that faded by its
// colour, then taken off again, and a graphic in place of the label, must each be seen from the next sample on.
TEST(UiVisibility, AlphaFollowsAGroupAddedAndRemovedMidClip)
{
    UiScene scene;
    Text* label = Label(scene, "Label", "LEVEL 3", nullptr);
    // Taken now because the label is destroyed further down, while its object lives on and gets an
    // image.
    GameObject& object = label->GetGameObject();
    std::string error;
    // Alpha falls from 1 to 0 in 4 seconds, which is 0.0625 for each frame of 0.25 s. The numbers
    // below follow from the frames run so far: 0.9375 after one, 0.875 after two, 0.75 after four
    // and 0.625 after six.
    auto controller = AnimationLibrary::ParseController(R"({"layers": [{"name": "Base", "states": [
        {"name": "Fade", "clip": {"length": 4, "curves": [
            {"path": "", "property": "alpha", "keys": [[0, 1], [4, 0]]}
        ]}}]}]})",
                                                        "fade", "fade.json", &error);
    ASSERT_NE(controller, nullptr) << error;
    object.AddComponent<Animator>()->SetController(controller);

    scene.World().Frame(0.25f);
    EXPECT_NEAR(label->GetColor().a, 0.9375f, 1e-5f);
    auto* group = object.AddComponent<CanvasGroup>();
    scene.World().Frame(0.25f);
    EXPECT_NEAR(group->Alpha, 0.875f, 1e-5f) << "a group added later takes the fade";
    EXPECT_NEAR(label->GetColor().a, 0.9375f, 1e-5f) << "the colour stays where it was";
    scene.World().Destroy(group);
    scene.World().Frame(0.25f); // the group goes at the end of this frame
    // A second frame is needed: the group is still there when the first one samples the clip, so
    // this is the first sample that can reach the colour again.
    scene.World().Frame(0.25f);
    EXPECT_NEAR(label->GetColor().a, 0.75f, 1e-5f) << "without the group the colour fades again";
    scene.World().Destroy(label);
    // Lets the label go before the image is added in its place.
    scene.World().Frame(0.25f);
    auto* image = object.AddComponent<Image>();
    scene.World().Frame(0.25f);
    EXPECT_NEAR(image->GetColor().a, 0.625f, 1e-5f) << "a graphic that takes the place of another fades";
}

// Five texts are left out, each for its own reason: an inactive object, an alpha of zero, a
// disabled component, a group at zero above it, and no canvas above it. The rest come canvas by
// canvas in sorting order, and inside a canvas in the order they were created.
TEST(UiVisibility, DumpListsShownTextsAndImagesInDrawingOrder)
{
    UiScene scene;
    GameObject* screen = scene.Rect("MainScreen", Stretch());
    Label(scene, "LevelText", "LEVEL 3", screen);
    auto* progress = scene.Panel("Progress", PointAt(0.5f, 0.1f, 300.0f, 20.0f), screen)->GetComponent<Image>();
    progress->FillMethod = ImageFillMethod::Horizontal;
    progress->SetFillAmount(0.3f);
    scene.Panel("Icon", PointAt(0.1f, 0.9f, 40.0f, 40.0f), screen);
    Label(scene, "Hidden", "inactive", screen)->GetGameObject().SetActive(false);
    Label(scene, "Clear", "transparent", screen)->SetAlpha(0.0f);
    Label(scene, "Off", "disabled", screen)->SetEnabled(false);
    GameObject* faded = scene.Rect("FadedGroup", Stretch(), screen);
    faded->AddComponent<CanvasGroup>()->Alpha = 0.0f;
    Label(scene, "Inside", "under a transparent group", faded);
    GameObject* world = scene.World().CreateObject("Level");
    world->AddComponent<Text>()->SetText("not under a canvas");
    // A canvas made later but drawn below the first.
    GameObject* under = scene.World().CreateObject("Backdrop");
    // With -1 the backdrop is drawn first, so its text leads the dump although it was created
    // last.
    under->AddComponent<Canvas>()->SetSortingOrder(-1);
    Label(scene, "Tip", "Ниже", under);

    // The fill is a number for Progress, which has a fill method set, and null for the plain icon
    // and for texts. Text outside ASCII is written as it is, without escapes.
    EXPECT_EQ(DumpVisibleUi(scene.World()), R"([{"path":"/Backdrop/Tip","text":"Ниже","fill":null},)"
                                            R"({"path":"/Canvas/MainScreen/LevelText","text":"LEVEL 3","fill":null},)"
                                            R"({"path":"/Canvas/MainScreen/Progress","text":null,"fill":0.3},)"
                                            R"({"path":"/Canvas/MainScreen/Icon","text":null,"fill":null}])");

    // Switching off the Canvas component hides everything below it, although the objects stay
    // active; the other canvas is not affected.
    scene.RootCanvas().SetEnabled(false);
    EXPECT_EQ(DumpVisibleUi(scene.World()), R"([{"path":"/Backdrop/Tip","text":"Ниже","fill":null}])");
}
