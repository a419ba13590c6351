#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiListeners.h"

#include <functional>
#include <vector>

namespace Engine
{

class RectTransform;
class Image;

// A horizontal pager that scrolls one page at a time. The content's children are the pages, each laid out as
// wide and high as this object's rectangle, side by side from page 0 at the left. A drag moves the content with
// the finger; on release it snaps to the next or previous page when the drag went further than swipeFraction
// of a page (or was a quick flick), and back otherwise. GoToScreen snaps to any page. The page indicators, one
// per page, take onColor on the page shown and offColor on the others (their image's colour, and their rounded
// panel's when they have one).
//
// Scene fields: "content" [none] (the object holding the pages), "pageIndicators" [[]] (images),
// "onColor" [white], "offColor" [#FFFFFF66], "snapSeconds" [0.08] (time constant of the snap), "swipeFraction"
// [0.2], "flickSpeed" [900] (reference pixels per second), "startingPage" [0].
class PageScroller : public Component, public DragHandler
{
    ENGINE_COMPONENT("PageScroller")
public:
    static void Reflect(TypeBuilder<PageScroller>& type);

    Handle<RectTransform> Content;
    std::vector<Handle<Image>> PageIndicators;
    Color OnColor{1.0f};
    Color OffColor{1.0f, 1.0f, 1.0f, 0.4f};
    float SnapSeconds = 0.08f;
    float SwipeFraction = 0.2f;
    float FlickSpeed = 900.0f;
    // The page shown when the scroller starts, unless one was asked for before (a window opened on its page).
    int StartingPage = 0;

    int PageCount() const;

    // The page shown, or the one a snap under way is heading for.
    int CurrentPage() const { return _page; }

    // Snaps to a page (clamped to the pages there are).
    void GoToScreen(int page);
    // Shows a page at once, without the snap.
    void SetPageImmediately(int page);

    // True while a drag or a snap moves the content.
    bool IsMoving() const { return _dragging || _snapping; }

    // The content's scroll in reference pixels: page × page width when at rest.
    float ScrollPosition() const { return _scroll; }

    // Calls listener with the new page whenever CurrentPage changes.
    UiConnection AddPageChangedListener(std::function<void(int)> listener);

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

protected:
    void Start() override;
    void Update() override;

private:
    float PageWidth() const;
    float ScreenToReference() const;
    void LayOutPages();
    void ApplyScroll();
    void SetPage(int page);
    void RefreshIndicators();

    int _page = 0;
    float _scroll = 0.0f;
    bool _dragging = false;
    bool _snapping = false;
    // A page was asked for (GoToScreen, SetPageImmediately) before Start: Start keeps it.
    bool _pageChosen = false;
    float _dragStartScroll = 0.0f;
    float _dragSeconds = 0.0f;
    UiListenerList<int> _pageChanged;
};

} // namespace Engine
