// Drags on a scrolling control: a press on a button below it turns into the control's drag once the finger has
// gone far enough, and a pager follows the drag and snaps to a page.
#include "engine/ui/PageScroller.h"

#include "UiTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using UiTesting::PointAt;
using UiTesting::Stretch;
using UiTesting::UiScene;

namespace
{

// Writes each drag hook down as "what@x", leaving y out. The test compares the full list in order,
// so a missing, extra or swapped call fails.
class DragProbe : public Component, public DragHandler
{
    ENGINE_COMPONENT("UiDragProbe")
public:
    std::vector<std::string> Heard;

    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }

    void OnDrag(const PointerEventData& e) override { Note("drag", e); }

    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }

private:
    void Note(const char* what, const PointerEventData& e)
    {
        // The cast drops the fraction, so an x of 270.0 is noted as "begin@270".
        Heard.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e.Position.x)));
    }
};

// A 400×200 scrolling area in the middle with a 100×100 button inside it.
struct DragScene
{
    // On the 540×960 screen the area spans x 70 to 470 and the button x 220 to 320, so x 200 is
    // off the button but still on the area.
    DragScene()
    {
        GameObject* area = scene.Panel("Area", PointAt(0.5f, 0.5f, 400.0f, 200.0f));
        dragged = area->AddComponent<DragProbe>();
        GameObject* buttonObject = scene.Panel("Button", PointAt(0.5f, 0.5f, 100.0f, 100.0f), area);
        button = buttonObject->AddComponent<Button>();
        // The listener captures this, so a DragScene must stay where it was built; a copy would
        // still count into the first one.
        clicks = button->AddClickListener([this] { ++clicked; });
    }

    // The first x is the press, each later x a move, and the last x is used again for the release.
    // xs must not be empty, because front() and back() read it unchecked.
    void Gesture(const std::vector<float>& xs)
    {
        Harness& h = scene.Driver();
        h.TouchDown({xs.front(), 480.0f});
        h.Step();
        for (size_t i = 1; i < xs.size(); ++i)
        {
            h.TouchMove({xs[i], 480.0f});
            h.Step();
        }
        h.TouchUp({xs.back(), 480.0f});
        h.Step(2);
    }

    UiScene scene;
    DragProbe* dragged = nullptr;
    Button* button = nullptr;
    UiConnection clicks;
    int clicked = 0;
};

} // namespace

// The cases place the threshold between 8 pixels (270 to 278 still clicks) and 20 pixels (270 to
// 290 drags). The begin event carries the press position, 270, although the drag is recognised
// later; the first drag event carries the position that crossed the threshold.
TEST(UiDrag, APressBecomesTheScrollersDragPastTheThresholdAndIsNoClick)
{
    struct Case
    {
        const char* Name;
        std::vector<float> Xs;
        int Clicks;
        std::vector<std::string> Drag;
    };

    const Case cases[] = {
        {"a tap clicks", {270.0f, 270.0f}, 1, {}},
        {"a wobble under the threshold still clicks", {270.0f, 275.0f, 278.0f}, 1, {}},
        {"a drag over the threshold scrolls instead",
         {270.0f, 275.0f, 290.0f, 200.0f},
         0,
         {"begin@270", "drag@290", "drag@200", "end@200"}},
        {"dragging off and back over the button is still no click",
         {270.0f, 200.0f, 270.0f},
         0,
         {"begin@270", "drag@200", "drag@270", "end@270"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new scene for each case starts with an empty Heard and a zero click count.
        DragScene s;
        s.Gesture(c.Xs);
        EXPECT_EQ(s.clicked, c.Clicks);
        EXPECT_EQ(s.dragged->Heard, c.Drag);
        EXPECT_FALSE(s.button->IsPressed()) << "the button let go";
        EXPECT_FALSE(s.scene.Events().IsDragging());
    }
}

TEST(UiPageScroller, DragsTurnAtMostOnePageAndSnapOnRelease)
{
    UiScene scene;
    GameObject* viewport = scene.Panel("Viewport", Stretch());
    GameObject* content = scene.Rect("Content", Stretch(), viewport);
    for (int i = 0; i < 3; ++i)
    {
        scene.Rect("Page" + std::to_string(i), Stretch(), content);
    }
    auto* pager = viewport->AddComponent<PageScroller>();
    pager->Content = content->GetComponent<RectTransform>();
    int changes = 0;
    const UiConnection listening = pager->AddPageChangedListener([&](int) { ++changes; });
    Harness& h = scene.Driver();
    h.Step();
    ASSERT_EQ(pager->PageCount(), 3);
    // Equals the default screen width of UiScene. Page n rests at a scroll position of n × 540, so
    // page 2 is at 1080.
    const float width = 540.0f;
    // The pages lie side by side, the first on the screen.
    EXPECT_NEAR(LayoutOf(content->Child(1)).Screen().Min.x, width, 0.5f);

    struct Case
    {
        const char* Name;
        float Dx;
        int Page;
    };

    // The cases share one pager and depend on their order: each drag starts on the page where the
    // one before ended, giving 0→1, 1→1, 1→2, 2→2 and 2→1.
    const Case cases[] = {
        {"a drag of a third of the page turns it", -180.0f, 1},
        {"a short slow drag snaps back", -60.0f, 1},
        {"even a drag of two pages turns only one", -1000.0f, 2},
        {"beyond the last page it snaps back", -300.0f, 2},
        {"and to the right it turns back", 200.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        h.Drag({270.0f, 480.0f}, {270.0f + c.Dx, 480.0f}, 30);
        // Right after the release the pager is either still on its way or already exactly on the
        // page; it may not rest between two pages.
        EXPECT_TRUE(pager->IsMoving() || pager->ScrollPosition() == c.Page * width);
        h.StepSeconds(1.0f);
        EXPECT_EQ(pager->CurrentPage(), c.Page);
        EXPECT_FALSE(pager->IsMoving());
        EXPECT_FLOAT_EQ(pager->ScrollPosition(), c.Page * width);
        EXPECT_NEAR(LayoutOf(content->Child(static_cast<size_t>(c.Page))).Screen().Min.x, 0.0f, 0.5f);
    }
    // The turns 0→1, 1→2 and 2→1 each notify once, and the two drags that snap back add nothing.
    // This is read before GoToScreen, which turns a page as well.
    EXPECT_EQ(changes, 3);
    pager->GoToScreen(0);
    h.StepSeconds(1.0f);
    EXPECT_EQ(pager->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(pager->ScrollPosition(), 0.0f);
}
