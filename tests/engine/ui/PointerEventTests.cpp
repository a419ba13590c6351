/*
 * Plays scripted touches against small UI scenes and checks which object hears each press, drag,
 * release and click. Two probe components record what reaches them, one through events registered
 * by name and one through virtual hooks, while buttons are watched through click listeners, scene
 * bindings and their pressed state. Most tests hand a gesture to Play, which feeds the touches to
 * the scene's harness and runs a frame after each, so that every step is handled before the next
 * arrives. The tests that need several fingers, or checks in the middle of a press, drive the
 * harness directly.
 */
#include "UiTestSupport.h"

#include "engine/platform/Input.h"
#include "engine/scene/EventBinding.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using UiTesting::PointAt;
using UiTesting::Stretch;
using UiTesting::UiScene;

namespace
{

// Hears the named pointer events and a scene-bound "Clicked" call, the way game components register them.
class PointerProbe : public Component
{
    ENGINE_COMPONENT("UiPointerProbe")
public:
    // Holds the calls in the order they arrived, so a test can compare the whole sequence, repeats
    // included.
    std::vector<std::string> Heard;

    static void Reflect(TypeBuilder<PointerProbe>& t)
    {
        // The first three names are pointer events; "Clicked" is an ordinary name that a button's
        // OnClick binding refers to as a string, so the two spellings must stay the same.
        t.Event("OnPointerDown", &PointerProbe::Down)
            .Event("OnPointerUp", &PointerProbe::Up)
            .Event("OnPointerClick", &PointerProbe::Click)
            .Event("Clicked", &PointerProbe::Clicked);
    }

    void Down() { Heard.push_back("down"); }

    void Up() { Heard.push_back("up"); }

    void Click() { Heard.push_back("click"); }

    void Clicked() { Heard.push_back("clicked"); }
};

// Takes pointer events through the C++ hooks and notes where each happened.
class HookProbe : public Component, public PointerHandler
{
    ENGINE_COMPONENT("UiHookProbe")
public:
    std::vector<std::string> Heard;

    // The four overrides share Note, so each entry has the same form, such as "down@250,480".
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }

    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }

    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }

    void OnPointerDrag(const PointerEventData& e) override { Note("drag", e); }

private:
    // Builds one entry from the event's name and position, and adds a suffix when the pressed
    // object is not the one this component sits on. The expected lists hold no suffix, so
    // comparing with them also checks e.Pressed.
    void Note(const char* what, const PointerEventData& e)
    {
        // The casts drop the fraction towards zero, which keeps the text short and exact to
        // compare: 863.9 would be written as 863, not 864.
        Heard.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e.Position.x)) + "," +
                        std::to_string(static_cast<int>(e.Position.y)) +
                        (e.Pressed == &GetGameObject() ? "" : " (pressed elsewhere)"));
    }
};

// One finger's gesture: each step is followed by a frame.
struct GestureStep
{
    enum class Kind
    {
        Down,
        Move,
        Up,
        Cancel,
    };
    Kind What;
    // Stays at zero for Cancel, whose step has no place; Play does not read it there.
    Vec2 Point{0.0f};
};

using Gesture = std::vector<GestureStep>;

// Plays the steps in order through the harness calls that name no finger. A gesture is therefore
// one finger's; the test with several fingers has its own loop.
void Play(Harness& harness, const Gesture& gesture)
{
    for (const GestureStep& step : gesture)
    {
        switch (step.What)
        {
            case GestureStep::Kind::Down:
                harness.TouchDown(step.Point);
                break;
            case GestureStep::Kind::Move:
                harness.TouchMove(step.Point);
                break;
            case GestureStep::Kind::Up:
                harness.TouchUp(step.Point);
                break;
            case GestureStep::Kind::Cancel:
                // Goes to the world's Input directly and takes no point, since it ends whatever
                // touches are held rather than one at a given place.
                harness.World().GetInput().CancelAll();
                break;
        }
        // The frame runs inside the loop so that a Down and the Up after it land in different
        // frames, and each Move is seen on its own.
        harness.Step();
    }
    // One more frame with no new touch, so that the checks after Play see the state once the
    // gesture has settled.
    harness.Step();
}

GestureStep Down(Vec2 p)
{
    return {GestureStep::Kind::Down, p};
}

GestureStep Move(Vec2 p)
{
    return {GestureStep::Kind::Move, p};
}

GestureStep Up(Vec2 p)
{
    return {GestureStep::Kind::Up, p};
}

GestureStep Cancel()
{
    return {GestureStep::Kind::Cancel};
}

// The 200×100 button at the centre spans [170, 430]–[370, 530]; its label is an image inside it.
const Vec2 ON_BUTTON{270.0f, 480.0f};
// Ten units inside the right and bottom edges (370 and 530), so a press that moves here has gone
// far but is still on the button.
const Vec2 ON_BUTTON_EDGE{360.0f, 520.0f};
// Lies 170 units below the button's lower edge at 530, and also above the second target in the
// later tests, which starts at 814.
const Vec2 OFF_BUTTON{270.0f, 700.0f};

class UiPointerEvents : public ::testing::Test
{
protected:
    // Runs before each test, so PointerProbe's named events are known before a scene adds one.
    // HookProbe needs no entry here, as it is reached through PointerHandler's virtual methods.
    void SetUp() override { TypeRegistry::Get().Register<PointerProbe>(); }
};

} // namespace

// A click needs both the press and the release on the button; where the finger went in between
// does not matter. Each case checks this through a code listener and a scene binding, which must
// agree.
TEST_F(UiPointerEvents, ButtonClicksOnlyWhenReleasedOverIt)
{
    struct Case
    {
        const char* Name;
        Gesture Touches;
        // Changes the finished button before the first touch; cases that need no change pass a
        // lambda that does nothing.
        std::function<void(Button&)> Arrange;
        int ExpectedClicks;
    };

    const auto none = [](Button&) {
    };
    // The label is 60×40 and centred at 30% of the button's width, 170 + 0.3 × 200 = 230, so it
    // spans 200 to 260 across. The tap at (230, 480) hits it, while ON_BUTTON at 270 misses it and
    // lands on the button's own image.
    const Case cases[] = {
        {"a tap on the button", {Down(ON_BUTTON), Up(ON_BUTTON)}, none, 1},
        {"a tap on its label, which handles nothing itself", {Down({230.0f, 480.0f}), Up({230.0f, 480.0f})}, none, 1},
        {"a press that moves but stays on it", {Down(ON_BUTTON), Move(ON_BUTTON_EDGE), Up(ON_BUTTON_EDGE)}, none, 1},
        {"a press that slides off before the release", {Down(ON_BUTTON), Move(OFF_BUTTON), Up(OFF_BUTTON)}, none, 0},
        {"a press that slides off and back before the release",
         {Down(ON_BUTTON), Move(OFF_BUTTON), Move(ON_BUTTON), Up(ON_BUTTON)},
         none,
         1},
        {"a press beside it that slides onto it", {Down(OFF_BUTTON), Move(ON_BUTTON), Up(ON_BUTTON)}, none, 0},
        {"a press that is cancelled", {Down(ON_BUTTON), Cancel()}, none, 0},
        {"a tap beside it", {Down(OFF_BUTTON), Up(OFF_BUTTON)}, none, 0},
        {"a tap while it is not interactable",
         {Down(ON_BUTTON), Up(ON_BUTTON)},
         [](Button& b) { b.Interactable = false; },
         0},
        {"a tap while it is disabled", {Down(ON_BUTTON), Up(ON_BUTTON)}, [](Button& b) { b.SetEnabled(false); }, 0},
        {"a tap while a group above it is not interactable",
         {Down(ON_BUTTON), Up(ON_BUTTON)},
         [](Button& b) { b.GetGameObject().Parent()->AddComponent<CanvasGroup>()->Interactable = false; },
         0},
    };

    // The same in a world that is never drawn, which leaves the tint alone between presses.
    for (const bool unseen : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(unseen ? "never drawn" : "may be drawn");
            UiScene scene(540, 960, unseen);
            // The sink sits on an object of its own, outside the button's parents, so the button's
            // down, up and click events do not go up to it. What it hears comes from the binding
            // alone, which lets the size of Heard stand for the number of clicks.
            auto* sink = scene.World().CreateObject("Gui")->AddComponent<PointerProbe>();
            // The button needs this parent: the last case adds its CanvasGroup to the object above
            // the button.
            GameObject* window = scene.Rect("Window", Stretch());
            GameObject* buttonObject = scene.Panel("StartButton", PointAt(0.5f, 0.5f, 200.0f, 100.0f), window);
            scene.Panel("Label", PointAt(0.3f, 0.5f, 60.0f, 40.0f), buttonObject);
            auto* button = buttonObject->AddComponent<Button>();
            button->OnClick.push_back({Handle<GameObject>(&sink->GetGameObject()), "Clicked", {}});
            // Declared before the connection because the listener holds a reference to it; locals
            // are destroyed in reverse order, so the counter outlives the connection.
            int codeClicks = 0;
            const UiConnection connection = button->AddClickListener([&] { ++codeClicks; });
            c.Arrange(*button);

            Play(scene.Driver(), c.Touches);

            EXPECT_EQ(codeClicks, c.ExpectedClicks) << "code listeners";
            EXPECT_EQ(static_cast<int>(sink->Heard.size()), c.ExpectedClicks) << "scene bindings";
            EXPECT_FALSE(button->IsPressed()) << "every press ends";
            EXPECT_EQ(scene.Events().PressedObject(), nullptr);
        }
    }
}

// The same probe is put either on the card that is hit or on its parent, and must hear the same
// sequence. A press that ends elsewhere or is cancelled still gets its "up", so a handler can
// always pair it with "down"; only the "click" is left out.
TEST_F(UiPointerEvents, NamedEventsReachTheNearestObjectThatRegistersThem)
{
    struct Case
    {
        const char* Name;
        Gesture Touches;
        bool ProbeOnParent; // the probe sits on the card's parent; the card's image has no handler of its own
        std::vector<std::string> Expected;
    };

    const Case cases[] = {
        {"a tap", {Down(ON_BUTTON), Up(ON_BUTTON)}, false, {"down", "up", "click"}},
        {"a press released elsewhere", {Down(ON_BUTTON), Move(OFF_BUTTON), Up(OFF_BUTTON)}, false, {"down", "up"}},
        {"a cancelled press", {Down(ON_BUTTON), Cancel()}, false, {"down", "up"}},
        {"a tap on a child without handlers goes up to the parent",
         {Down(ON_BUTTON), Up(ON_BUTTON)},
         true,
         {"down", "up", "click"}},
        {"a tap that hits nothing", {Down(OFF_BUTTON), Up(OFF_BUTTON)}, false, {}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UiScene scene;
        GameObject* holder = scene.Rect("Holder", Stretch());
        GameObject* card = scene.Panel("Card", PointAt(0.5f, 0.5f, 200.0f, 100.0f), holder);
        // Only one of the two objects gets a probe, so in the parent case nothing on the card can
        // take the event first.
        auto* probe = (c.ProbeOnParent ? holder : card)->AddComponent<PointerProbe>();

        Play(scene.Driver(), c.Touches);

        EXPECT_EQ(probe->Heard, c.Expected);
    }
}

// Three gestures run in one scene: one that stays on the card, one that ends on another handler,
// and one with the hooks disabled.
TEST_F(UiPointerEvents, HooksHearDownDragUpAndClickInOrder)
{
    UiScene scene;
    GameObject* card = scene.Panel("Card", PointAt(0.5f, 0.5f, 200.0f, 100.0f));
    auto* hooks = card->AddComponent<HookProbe>();
    GameObject* other = scene.Panel("Other", PointAt(0.5f, 0.9f, 100.0f, 100.0f));
    auto* otherHooks = other->AddComponent<HookProbe>();

    // Each Move gives one drag at its own point, and the Up at the last point adds no further
    // drag. The click comes after the up and carries the release position.
    Play(scene.Driver(),
         {Down({250.0f, 480.0f}), Move({260.0f, 480.0f}), Move({270.0f, 490.0f}), Up({270.0f, 490.0f})});
    EXPECT_EQ(hooks->Heard, (std::vector<std::string>{"down@250,480", "drag@260,480", "drag@270,490", "up@270,490",
                                                      "click@270,490"}));

    // The scene is reused, so the entries of the gesture before must go or they would be counted
    // again.
    hooks->Heard.clear();
    // The second card is centred at 0.9 of the height, 0.9 × 960 = 864, which is where the
    // expected "270,864" comes from.
    const Vec2 onOther = scene.CenterOf(*other);
    Play(scene.Driver(), {Down({250.0f, 480.0f}), Move(onOther), Up(onOther)});
    EXPECT_EQ(hooks->Heard, (std::vector<std::string>{"down@250,480", "drag@270,864", "up@270,864"}))
        << "the press keeps its receiver wherever the finger goes";
    EXPECT_TRUE(otherHooks->Heard.empty()) << "what lies under the release hears nothing of another's press";

    hooks->Heard.clear();
    hooks->SetEnabled(false);
    Play(scene.Driver(), {Down(ON_BUTTON), Up(ON_BUTTON)});
    EXPECT_TRUE(hooks->Heard.empty()) << "a disabled component hears nothing";
}

// The UI and the game read the same touch: pressing a button must not take it out of Input, where
// the joystick finds it.
TEST_F(UiPointerEvents, TouchesOnTheUiStillReachTheGame)
{
    UiScene scene;
    auto* button = scene.Panel("StartButton", PointAt(0.5f, 0.5f, 200.0f, 100.0f))->AddComponent<Button>();
    auto* joystick = scene.World().CreateObject("ScreenJoystick")->AddComponent<Joystick>();

    // Driven by hand instead of through Play, because the checks below must run while the finger
    // is still down.
    scene.Driver().TouchDown(ON_BUTTON);
    scene.Driver().Step();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(scene.Events().IsPointerOverUi());
    EXPECT_EQ(scene.World().GetInput().TouchCount(), 1) << "the touch stays in Input";
    EXPECT_TRUE(joystick->Pressed()) << "the screen-wide joystick reads the same touch";
    // Compared after a single frame, so the full pressed colour must be reached by then.
    EXPECT_EQ(button->CurrentTint(), button->PressedColor);
    EXPECT_EQ(button->GetComponent<Image>()->Tint, button->PressedColor) << "the colour transition tints the image";

    scene.Driver().TouchUp(ON_BUTTON);
    scene.Driver().Step(2);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(joystick->Pressed());
    EXPECT_EQ(button->GetComponent<Image>()->Tint, button->NormalColor);
}

// Each finger's press is followed separately, so what one finger holds, moves or releases must not
// make or cancel another's click.
TEST_F(UiPointerEvents, EachFingerPressesOnItsOwnWhateverTheOthersHold)
{
    // A finger's step: which finger, what it does, where; each step is followed by a frame.
    struct Step
    {
        int64_t Finger;
        GestureStep::Kind What;
        Vec2 Point;
    };

    struct Case
    {
        const char* Name;
        std::vector<Step> Steps;
        int StartClicks;
        int OtherClicks;
    };

    using K = GestureStep::Kind;
    const Vec2 onOther{270.0f, 864.0f};
    // In the case where both fingers press the same button, finger 1 slides off and gives no
    // click, while finger 0 lifts on the button and gives the one expected.
    const Case cases[] = {
        {"a tap while another finger is held off the buttons (steering)",
         {{0, K::Down, OFF_BUTTON},
          {0, K::Move, {300.0f, 700.0f}},
          {1, K::Down, ON_BUTTON},
          {1, K::Up, ON_BUTTON},
          {0, K::Move, {320.0f, 700.0f}},
          {0, K::Up, {320.0f, 700.0f}}},
         1,
         0},
        {"a tap that begins after the held finger moved on",
         {{0, K::Down, OFF_BUTTON},
          {0, K::Move, {300.0f, 700.0f}},
          {0, K::Move, {310.0f, 700.0f}},
          {1, K::Down, onOther},
          {1, K::Up, onOther}},
         0,
         1},
        {"a press held on one button while another finger taps the other",
         {{0, K::Down, ON_BUTTON}, {1, K::Down, onOther}, {1, K::Up, onOther}, {0, K::Up, ON_BUTTON}},
         1,
         1},
        {"a second finger released off the button leaves the first's click alone",
         {{0, K::Down, ON_BUTTON},
          {1, K::Down, ON_BUTTON},
          {1, K::Move, OFF_BUTTON},
          {1, K::Up, OFF_BUTTON},
          {0, K::Up, ON_BUTTON}},
         1,
         0},
        {"the held finger lifting off the buttons clicks nothing",
         {{0, K::Down, OFF_BUTTON}, {1, K::Down, ON_BUTTON}, {0, K::Up, OFF_BUTTON}, {1, K::Up, ON_BUTTON}},
         1,
         0},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UiScene scene;
        auto* start = scene.Panel("StartButton", PointAt(0.5f, 0.5f, 200.0f, 100.0f))->AddComponent<Button>();
        auto* other = scene.Panel("OtherButton", PointAt(0.5f, 0.9f, 100.0f, 100.0f))->AddComponent<Button>();
        int startClicks = 0;
        int otherClicks = 0;
        const UiConnection a = start->AddClickListener([&] { ++startClicks; });
        const UiConnection b = other->AddClickListener([&] { ++otherClicks; });
        for (const Step& step : c.Steps)
        {
            switch (step.What)
            {
                case K::Down:
                    scene.Driver().TouchDown(step.Point, step.Finger);
                    break;
                case K::Move:
                    scene.Driver().TouchMove(step.Point, step.Finger);
                    break;
                // Takes every kind other than Down and Move as a release. The table above uses
                // only Down, Move and Up, so a Cancel step would need a branch of its own.
                default:
                    scene.Driver().TouchUp(step.Point, step.Finger);
                    break;
            }
            // A frame after each step keeps the fingers' actions in the table's order, with no two
            // of them in the same frame.
            scene.Driver().Step();
        }
        scene.Driver().Step();
        EXPECT_EQ(startClicks, c.StartClicks);
        EXPECT_EQ(otherClicks, c.OtherClicks);
        EXPECT_FALSE(start->IsPressed());
        EXPECT_FALSE(other->IsPressed());
        EXPECT_EQ(scene.Events().PressedObject(), nullptr) << "every press ends";
    }
}
