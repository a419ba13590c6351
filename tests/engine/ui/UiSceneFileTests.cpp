/*
 * Runs UI scene JSON through ParseSceneText and BuildSceneAsset and checks what comes out. One
 * test reads a full screen back field by field; the other two build small documents, mostly
 * faulty, and check what the errors say. Parsing reports through a null asset and one error
 * string, building through a list of errors, and the faults here have to surface in the build.
 * Component types are registered before a document naming them is handled, and each document is
 * built into a Runtime of its own.
 */
#include "UiTestSupport.h"

#include "engine/host/EngineComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace
{

// Where the game's interface controller would be: the handler the start button is bound to.
class StartGameProbe : public Component
{
    ENGINE_COMPONENT("StartGameProbe")
public:
    // The name given to Event is the one a binding's "method" is matched with: "StartGame" in the
    // documents below finds this handler, "StartGaem" does not.
    static void Reflect(TypeBuilder<StartGameProbe>& t) { t.Event("StartGame", &StartGameProbe::StartGame); }

    void StartGame() { ++Calls; }

    int Calls = 0;
};

// A main screen the way scene files write it, every UI field given once.
constexpr const char* MAIN_SCREEN = R"({"objects": [
    {"name": "Canvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1, "sortingOrder": 3},
        {"type": "EventSystem"}, {"type": "StartGameProbe"}],
     "children": [
        {"name": "MainScreen", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
             "anchoredPosition": [5, -6], "sizeDelta": [-10, -12]},
            {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false},
            {"type": "PanelStyle", "cornerRadius": 24, "color": "#20304080"}],
         "children": [
            {"name": "LevelText", "components": [
                {"type": "Text", "text": "LEVEL 3", "fontSize": 48, "color": "#FF8000", "alignment": "LowerRight",
                 "bold": true, "raycastTarget": false}]},
            {"name": "Progress", "components": [
                {"type": "Image", "sprite": "progress_bar", "color": [0.5, 0.25, 1, 0.75], "fillMethod": "Radial360",
                 "fillAmount": 0.4, "fillOrigin": "Top", "fillClockwise": false, "preserveAspect": true,
                 "raycastTarget": false},
                {"type": "Slider", "minValue": 10, "maxValue": 20, "value": 12, "fillRect": "Canvas/MainScreen/Fill",
                 "interactable": false}]},
            {"name": "Fill", "components": [{"type": "RectTransform"}]},
            {"name": "StartButton", "components": [
                {"type": "Image"},
                {"type": "Button", "interactable": false, "onClick": [{"target": "Canvas", "method": "StartGame"}],
                 "normalColor": "#FFFFFF", "pressedColor": "#808080", "disabledColor": "#80808040"}]}
        ]}
     ]}
]})";

} // namespace

// Builds MAIN_SCREEN once, finds its objects by their path of names and compares each component
// with the values in the text. Numbers a float holds exactly, such as 0.5 or 1080, are compared
// with EXPECT_EQ; hex colours and other fractions get a tolerance.
TEST(UiSceneFiles, EveryFieldReadsUnderItsName)
{
    RegisterEngineComponents();
    // The probe is local to this test file, so RegisterEngineComponents cannot know it and it
    // needs its own registration before the document is read.
    TypeRegistry::Get().Register<StartGameProbe>();
    Runtime world;
    // Created before the parse and read in the last line, so errors logged while parsing, building
    // or looking things up are counted as well.
    LogCapture log;
    std::string error;
    auto asset = ParseSceneText(MAIN_SCREEN, "main_screen.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    std::vector<std::string> errors;
    BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors);
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();

    const auto* canvas = world.Find("Canvas")->GetComponent<Canvas>();
    EXPECT_EQ(canvas->ReferenceResolution(), Vec2(1080.0f, 1920.0f));
    EXPECT_EQ(canvas->MatchWidthOrHeight(), 1.0f);
    EXPECT_EQ(canvas->SortingOrder(), 3);
    EXPECT_NE(world.Find("Canvas")->GetComponent<EventSystem>(), nullptr);

    GameObject* screen = world.Find("Canvas/MainScreen");
    const auto* rect = screen->GetComponent<RectTransform>();
    EXPECT_EQ(rect->AnchorMin(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(rect->AnchorMax(), Vec2(1.0f, 1.0f));
    EXPECT_EQ(rect->Pivot(), Vec2(0.0f, 1.0f));
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(5.0f, -6.0f));
    EXPECT_EQ(rect->SizeDelta(), Vec2(-10.0f, -12.0f));
    const auto* group = screen->GetComponent<CanvasGroup>();
    EXPECT_EQ(group->Alpha, 0.5f);
    EXPECT_FALSE(group->Interactable);
    EXPECT_FALSE(group->BlocksRaycasts);
    const auto* panel = screen->GetComponent<PanelStyle>();
    EXPECT_EQ(panel->CornerRadius, 24.0f);
    // The last two digits of "#20304080" are the alpha: 0x80 is 128, and 128 / 255 is about 0.502,
    // which the tolerance keeps apart from a plain 0.5.
    EXPECT_NEAR(panel->PanelColor.a, 128.0f / 255.0f, 1e-6f);

    const auto* text = world.Find("Canvas/MainScreen/LevelText")->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "LEVEL 3");
    EXPECT_EQ(text->FontSize, 48);
    // In the six-digit "#FF8000" the middle pair is green: 0x80, again 128 of 255.
    EXPECT_NEAR(text->GetColor().g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(text->Alignment, TextAnchor::LowerRight);
    EXPECT_TRUE(text->Bold);
    EXPECT_FALSE(text->RaycastTarget);

    GameObject* progress = world.Find("Canvas/MainScreen/Progress");
    const auto* image = progress->GetComponent<Image>();
    EXPECT_EQ(image->Sprite, "progress_bar");
    // A colour written as a list is taken as fractions in the order r, g, b, a, with no division
    // by 255.
    EXPECT_EQ(image->GetColor(), Color(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(image->FillMethod, ImageFillMethod::Radial360);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.4f);
    EXPECT_EQ(image->EffectiveFillOrigin(), ImageFillOrigin::Top);
    EXPECT_FALSE(image->FillClockwise);
    EXPECT_TRUE(image->PreserveAspect);
    EXPECT_FALSE(image->RaycastTarget);
    const auto* slider = progress->GetComponent<Slider>();
    EXPECT_EQ(slider->MinValue(), 10.0f);
    EXPECT_EQ(slider->MaxValue(), 20.0f);
    EXPECT_EQ(slider->Value(), 12.0f);
    EXPECT_FALSE(slider->Interactable);
    // The path names an object written after the slider in the document, so the reference has to
    // resolve whatever the order of siblings. The assertion guards the dereference in the next
    // line.
    ASSERT_TRUE(slider->FillRect());
    // The value 12 in the range 10 to 20 is (12 - 10) / (20 - 10) = 0.2 of the way, and the slider
    // writes that into the right anchor of the fill. The document gives the fill no anchors, so
    // the number can only come from the slider.
    EXPECT_NEAR(slider->FillRect()->AnchorMax().x, 0.2f, 1e-6f) << "the slider set its fill when it woke";

    const auto* button = world.Find("Canvas/MainScreen/StartButton")->GetComponent<Button>();
    EXPECT_FALSE(button->Interactable);
    ASSERT_EQ(button->OnClick.size(), 1u);
    // The target is written as a path but held as a reference, so it is compared by identity with
    // the object found in the world.
    EXPECT_EQ(button->OnClick[0].Target.Get(), world.Find("Canvas"));
    EXPECT_EQ(button->OnClick[0].Method, "StartGame");
    // Six digits leave the alpha out, and it then reads as 1; the next colour has eight digits,
    // where 0x40 gives 64 / 255.
    EXPECT_EQ(button->PressedColor, Color(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f));
    EXPECT_NEAR(button->DisabledColor.a, 64.0f / 255.0f, 1e-6f);
    // Catches faults that were only logged and never reached the errors list.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Joined();
}

// Puts one faulty component on a lone object per case. The text is valid JSON, so parsing
// succeeds, and the build must report exactly one error that names both the field and the file.
TEST(UiSceneFiles, UnknownFieldsAndNamesAreErrorsThatNameTheField)
{
    RegisterEngineComponents();

    struct Case
    {
        const char* Component;
        // Text the error must contain. It is the name of the field, also where the fault lies in
        // the value, as with "Centre" for an alignment.
        const char* Fragment;
    };

    // An unknown field, two unknown enum names and a path that leads to no object. "anchoredPos"
    // is the beginning of the real "anchoredPosition", so a match on part of a name would let it
    // through.
    const Case cases[] = {
        {R"({"type": "RectTransform", "anchoredPos": [0, 0]})", "anchoredPos"},
        {R"({"type": "Text", "alignment": "Centre"})", "alignment"},
        {R"({"type": "Image", "fillMethod": "Radial90"})", "fillMethod"},
        {R"({"type": "Slider", "fillRect": "Canvas/Missing"})", "fillRect"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Component);
        // A new world per case keeps the "Canvas" of one case from being found while the next is
        // built.
        Runtime world;
        LogCapture log;
        std::string error;
        // The component lands in the "components" list, and the tail closes that list, the object,
        // "objects" and the document.
        auto asset =
            ParseSceneText(std::string(R"({"objects": [{"name": "Canvas", "components": [)") + c.Component + "]}]}",
                           "faults.json", &error);
        ASSERT_NE(asset, nullptr) << error;
        std::vector<std::string> errors;
        BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors);
        // Exactly one: a fault must not be reported twice or bring others with it. It also guards
        // the index below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.Fragment), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("faults.json"), std::string::npos) << errors[0];
    }
}

// A binding is checked against the handlers of its target while the scene is built, so a misspelt
// one shows without a click. The handler has to sit on the target itself: the probe is on the
// canvas, so a binding aimed at the button fails although the button's parent has the handler.
TEST(UiSceneFiles, ABindingToAHandlerItsTargetLacksIsReportedWhenTheFileLoads)
{
    struct Case
    {
        const char* Name;
        const char* Binding;
        const char* Error; // empty: none
    };

    // The messages give paths from the root with a leading slash, so the target "Canvas" in the
    // text comes back as '/Canvas'.
    const Case cases[] = {
        {"a handler the target has", R"({"target": "Canvas", "method": "StartGame"})", ""},
        {"a misspelt handler", R"({"target": "Canvas", "method": "StartGaem"})",
         "ui.json: object '/Canvas/Button': field 'onClick' of Button: no handler 'StartGaem' on '/Canvas'"},
        {"a handler of another object", R"({"target": "Canvas/Button", "method": "StartGame"})",
         "ui.json: object '/Canvas/Button': field 'onClick' of Button: no handler 'StartGame' on '/Canvas/Button'"},
        {"no target", R"({"method": "StartGame"})",
         "ui.json: object '/Canvas/Button': field 'onClick' of Button: the binding to 'StartGame' has no target"},
    };
    // Once is enough for all cases: the registry is reached through TypeRegistry::Get() and does
    // not belong to the worlds made in the loop.
    RegisterEngineComponents();
    TypeRegistry::Get().Register<StartGameProbe>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        LogCapture log;
        // The binding becomes the only entry of "onClick". The line breaks inside the raw string
        // fall between JSON tokens, where whitespace is allowed.
        const std::string text = std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "StartGameProbe"}], "children": [{"name": "Button", "components": [{"type": "Image"},
            {"type": "Button", "onClick": [)") +
                                 c.Binding + "]}]}]}]}";
        std::string error;
        auto asset = ParseSceneText(text, "ui.json", &error);
        ASSERT_NE(asset, nullptr) << error;
        std::vector<std::string> errors;
        BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors);
        if (*c.Error == 0)
        {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        else
        {
            ASSERT_EQ(errors.size(), 1u);
            // The whole message is compared, not a fragment, so any change of its wording has to
            // be made in the table too.
            EXPECT_EQ(errors.front(), c.Error);
        }
    }
}
