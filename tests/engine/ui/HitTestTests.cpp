/*
 * Checks which object a touch at a screen point lands on, and whether the event system reports a
 * touch as being over the UI. For each table case a tree of overlapping rectangles is built in a
 * fresh scene, altered by the case's own function, then asked for the name of the object hit.
 * Children and later siblings lie on top, so the order of construction decides the expected names.
 * The second test drives a touch through the scene instead and reads the flag after each step.
 */
#include "UiTestSupport.h"

#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Engine;
using UiTesting::PointAt;
using UiTesting::Stretch;
using UiTesting::UiScene;

namespace
{

// Canvas
//   Back       full screen, image
//   Window     full screen, canvas group
//     Card     300×200 at the centre, image: [120, 380]–[420, 580]
//       Icon   40×40 on the card's left, image, centred on (180, 480)
//     Overlay  100×100 at the centre, image, after Card
struct HitTree
{
    // Keeps a reference to the scene and raw pointers to objects made in it, so the tree must not
    // outlive the scene.
    explicit HitTree(UiScene& scene)
        : Scene(scene)
    {
        // Creation order is sibling order: making Window before Back, or Overlay before Card,
        // would change which one is hit.
        Back = scene.Panel("Back", Stretch());
        // Window has no image and is not hit itself, so a touch that its subtree lets through
        // reaches Back.
        Window = scene.Rect("Window", Stretch());
        Group = Window->AddComponent<CanvasGroup>();
        Card = scene.Panel("Card", PointAt(0.5f, 0.5f, 300.0f, 200.0f), Window);
        Icon = scene.Panel("Icon", PointAt(0.2f, 0.5f, 40.0f, 40.0f), Card);
        Overlay = scene.Panel("Overlay", PointAt(0.5f, 0.5f, 100.0f, 100.0f), Window);
    }

    // A second root canvas, made after the first, with a small image at the centre.
    Canvas* SecondCanvas(int sortingOrder)
    {
        GameObject* root = Scene.World().CreateObject("Popup");
        auto* canvas = root->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        // The badge lies inside Overlay's area, so at the centre the two compete and the order of
        // their canvases decides.
        GameObject* badge = Scene.World().CreateObject("Badge", root);
        badge->AddComponent<RectTransform>()->SetSizeDelta({50.0f, 50.0f});
        badge->AddComponent<Image>();
        return canvas;
    }

    UiScene& Scene;
    GameObject* Back;
    GameObject* Window;
    CanvasGroup* Group;
    GameObject* Card;
    GameObject* Icon;
    GameObject* Overlay;
};

// Each point picks out different layers. The centre is in Back, Card and Overlay. x = 390 is past
// Overlay, which ends at 320, but still in Card, which ends at 420. x = 180 is in Icon and Card
// but left of Overlay, which starts at 220.
const Vec2 CENTRE{270.0f, 480.0f};
const Vec2 CARD_RIGHT{390.0f, 480.0f};
const Vec2 ICON{180.0f, 480.0f};

} // namespace

TEST(UiHitTest, TopmostTargetFollowsOrderAndSkipsWhatCannotBeHit)
{
    struct Case
    {
        const char* Name;
        std::function<void(HitTree&)> Arrange;
        Vec2 Point;
        const char* Expected; // "" for no hit
    };

    const Case cases[] = {
        {"a later sibling is over an earlier one", [](HitTree&) {}, CENTRE, "Overlay"},
        {"a child is over its parent", [](HitTree&) {}, ICON, "Icon"},
        {"the earlier sibling where the later does not reach", [](HitTree&) {}, CARD_RIGHT, "Card"},
        {"an inactive object is passed over", [](HitTree& t) { t.Overlay->SetActive(false); }, CENTRE, "Card"},
        {"an inactive parent hides its children", [](HitTree& t) { t.Card->SetActive(false); }, ICON, "Back"},
        {"a disabled image is passed over", [](HitTree& t) { t.Overlay->GetComponent<Image>()->SetEnabled(false); },
         CENTRE, "Card"},
        {"an image that is no raycast target is passed over",
         [](HitTree& t) { t.Overlay->GetComponent<Image>()->RaycastTarget = false; }, CENTRE, "Card"},
        {"a group that does not block raycasts lets touches through its subtree",
         [](HitTree& t) { t.Group->BlocksRaycasts = false; }, ICON, "Back"},
        {"a group that is not interactable lets touches through its subtree",
         [](HitTree& t) { t.Group->Interactable = false; }, CENTRE, "Back"},
        {"a disabled group changes nothing",
         [](HitTree& t) {
             // With the group enabled this flag would let the touch through to Back; disabling the
             // component cancels it, so Overlay is hit as usual.
             t.Group->BlocksRaycasts = false;
             t.Group->SetEnabled(false);
         },
         CENTRE, "Overlay"},
        {"a transparent image is still hit", [](HitTree& t) { t.Group->Alpha = 0.0f; }, CENTRE, "Overlay"},
        {"a later root canvas of the same sorting order is on top", [](HitTree& t) { t.SecondCanvas(0); }, CENTRE,
         "Badge"},
        {"a lower sorting order stays below though made later", [](HitTree& t) { t.SecondCanvas(-1); }, CENTRE,
         "Overlay"},
        {"a higher sorting order is on top though made earlier",
         [](HitTree& t) {
             t.SecondCanvas(0);
             // Without this the two canvases would tie and the later one would win with Badge.
             t.Scene.RootCanvas().SetSortingOrder(1);
         },
         CENTRE, "Overlay"},
        {"a disabled canvas takes no touches", [](HitTree& t) { t.Scene.RootCanvas().SetEnabled(false); }, CENTRE, ""},
        {"nothing under the point", [](HitTree& t) { t.Back->SetActive(false); }, Vec2(10.0f, 10.0f), ""},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UiScene scene;
        HitTree tree(scene);
        c.Arrange(tree);
        EXPECT_EQ(scene.HitAt(c.Point), c.Expected);
    }
}

TEST(UiHitTest, PointerOverUiFollowsTheFirstTouch)
{
    UiScene scene;
    HitTree tree(scene);
    // Back covers the whole screen; left active, it would still be under the finger at (10, 10).
    tree.Back->SetActive(false);
    EventSystem& events = scene.Events();
    EXPECT_EQ(EventSystem::Current(), &events);

    EXPECT_FALSE(events.IsPointerOverUi()) << "no touch";
    scene.Driver().TouchDown(CENTRE);
    scene.Driver().Step();
    EXPECT_TRUE(events.IsPointerOverUi());
    scene.Driver().TouchMove({10.0f, 10.0f});
    scene.Driver().Step();
    EXPECT_FALSE(events.IsPointerOverUi()) << "the finger left the card";
    scene.Driver().TouchUp({10.0f, 10.0f});
    scene.Driver().Step(2);
    EXPECT_FALSE(events.IsPointerOverUi());
}
