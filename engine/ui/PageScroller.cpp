/*
 * Drives a horizontal row of pages from two values: the chosen page index, and the content's
 * scroll in reference pixels. A drag writes the scroll directly, and its release picks a page and
 * starts a snap. Update then brings the scroll to page index times page width, easing during a
 * snap and jumping otherwise. Each page choice passes through SetPage, which clamps it, recolours
 * the indicators and tells listeners only when the index changed.
 */
#include "engine/ui/PageScroller.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

void PageScroller::Reflect(TypeBuilder<PageScroller>& type)
{
    type.Field("content", &PageScroller::Content)
        .Field("pageIndicators", &PageScroller::PageIndicators)
        .Field("onColor", &PageScroller::OnColor)
        .Field("offColor", &PageScroller::OffColor)
        .Field("snapSeconds", &PageScroller::SnapSeconds)
        .Field("swipeFraction", &PageScroller::SwipeFraction)
        .Field("flickSpeed", &PageScroller::FlickSpeed)
        .Field("startingPage", &PageScroller::StartingPage);
}

int PageScroller::PageCount() const
{
    const RectTransform* content = Content.Get();
    // Counts children without a RectTransform too; such a child still takes up a page slot.
    return content ? static_cast<int>(content->GetGameObject().ChildCount()) : 0;
}

float PageScroller::PageWidth() const
{
    // The floor of 1 keeps the division by the width in OnEndDrag finite while the rectangle is
    // empty.
    return std::max(LayoutOf(GetGameObject()).Local.Size().x, 1.0f);
}

float PageScroller::ScreenToReference() const
{
    // At a canvas scale of 2, a finger movement of 10 screen pixels becomes 5 reference pixels.
    return 1.0f / std::max(LayoutOf(GetGameObject()).Scale.x, 1e-4f);
}

void PageScroller::Start()
{
    // A window that opens on a page of its own choosing does so before its scroller's first start.
    SetPageImmediately(_pageChosen ? _page : StartingPage);
}

void PageScroller::LayOutPages()
{
    RectTransform* content = Content.Get();
    if (!content)
    {
        return;
    }
    GameObject& holder = content->GetGameObject();
    for (size_t i = 0; i < holder.ChildCount(); ++i)
    {
        if (auto* page = holder.Child(i).GetComponent<RectTransform>())
        {
            const float x = static_cast<float>(i);
            // Anchors are fractions of the content, so page 2 spans 2 to 3 content widths and
            // follows a resize without being laid out again.
            page->SetLayout(Vec2(x, 0.0f), Vec2(x + 1.0f, 1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f));
        }
    }
}

void PageScroller::ApplyScroll()
{
    if (RectTransform* content = Content.Get())
    {
        // The content fills its parent, so one scroll step matches one page only while that parent
        // is as wide as this object.
        content->SetLayout(Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(-_scroll, 0.0f), Vec2(0.0f));
    }
}

void PageScroller::SetPage(int page)
{
    // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    const int clamped = std::clamp(page, 0, std::max(PageCount() - 1, 0));
    const bool changed = clamped != _page;
    _page = clamped;
    RefreshIndicators();
    if (changed)
    {
        _pageChanged.Invoke(_page);
    }
}

void PageScroller::GoToScreen(int page)
{
    _pageChosen = true;
    SetPage(page);
    _snapping = true;
}

void PageScroller::SetPageImmediately(int page)
{
    _pageChosen = true;
    LayOutPages();
    // Listeners run inside this call, before the scroll moves: they read the new CurrentPage but
    // the old ScrollPosition.
    SetPage(page);
    _snapping = false;
    _scroll = static_cast<float>(_page) * PageWidth();
    ApplyScroll();
}

void PageScroller::RefreshIndicators()
{
    for (size_t i = 0; i < PageIndicators.size(); ++i)
    {
        if (Image* indicator = PageIndicators[i].Get())
        {
            const Color colour = static_cast<int>(i) == _page ? OnColor : OffColor;
            indicator->SetColor(colour);
            // A rounded dot draws its panel's colour.
            if (auto* panel = indicator->GetGameObject().GetComponent<PanelStyle>())
            {
                panel->PanelColor = colour;
            }
        }
    }
}

UiConnection PageScroller::AddPageChangedListener(std::function<void(int)> listener)
{
    const uint64_t id = _pageChanged.Add(std::move(listener));
    // Captures a handle instead of this, so the connection may outlive the scroller.
    return UiConnection([scroller = Handle<PageScroller>(this), id] {
        if (PageScroller* s = scroller.Get())
        {
            s->_pageChanged.Remove(id);
        }
    });
}

void PageScroller::OnBeginDrag(const PointerEventData& /*event*/)
{
    _dragging = true;
    _snapping = false;
    _dragStartScroll = _scroll;
    _dragSeconds = 0.0f;
}

void PageScroller::OnDrag(const PointerEventData& event)
{
    if (!_dragging)
    {
        return;
    }
    // Past the first and last page the content follows the finger at a third of its pace.
    const float width = PageWidth();
    const float limit = static_cast<float>(std::max(PageCount() - 1, 0)) * width;
    float next = _scroll - event.Delta.x * ScreenToReference();
    if (next < 0.0f || next > limit)
    {
        // From scroll 0, a 30 unit pull to the right would give -30 and gives -10 instead.
        next = _scroll - event.Delta.x * ScreenToReference() / 3.0f;
    }
    _scroll = next;
    ApplyScroll();
}

void PageScroller::OnEndDrag(const PointerEventData& event)
{
    if (!_dragging)
    {
        return;
    }
    _dragging = false;
    const float width = PageWidth();
    const float moved = (event.PressPosition.x - event.Position.x) * ScreenToReference();
    const float speed = std::abs(moved) / std::max(_dragSeconds, 1e-3f);
    // Counts from the page nearest the drag's start, which may differ from _page when the drag
    // interrupted a snap.
    int target = static_cast<int>(std::lround(_dragStartScroll / width));
    // With width 1000 and the default settings, 250 units turn the page by distance; 100 units in
    // 0.1 seconds do so by speed, 1000 against 900.
    if (std::abs(moved) > SwipeFraction * width || (speed > FlickSpeed && std::abs(moved) > 0.05f * width))
    {
        target += moved > 0.0f ? 1 : -1;
    }
    // Clamping here turns a swipe beyond either end into a snap back.
    GoToScreen(target);
}

void PageScroller::Update()
{
    if (_dragging)
    {
        _dragSeconds += Time::UnscaledDeltaTime();
        return;
    }
    const float target = static_cast<float>(_page) * PageWidth();
    if (!_snapping)
    {
        // Keeps the page in place when the screen changes size.
        if (_scroll != target)
        {
            _scroll = target;
            ApplyScroll();
        }
        return;
    }
    // Eases in on the page: the remaining distance shrinks by e every snapSeconds, whatever the frame rate.
    const float keep = std::exp(-Time::UnscaledDeltaTime() / std::max(SnapSeconds, 1e-3f));
    _scroll = target + (_scroll - target) * keep;
    if (std::abs(_scroll - target) < 0.5f)
    {
        _scroll = target;
        _snapping = false;
    }
    ApplyScroll();
}

} // namespace Engine
