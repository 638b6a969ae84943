#pragma once
// When the text view follows the newest line: until the operator scrolls up, selects text or
// drags a selection, or a found match is held on screen; again once they are back at the
// bottom with nothing selected.
//
// Functions
//   Follows(selected)      whether the view keeps its newest line on screen.
//   Left(atBottom, linesWaiting)   where a scroll, a shown range or a moved caret left the
//                          view. A view that follows and did not scroll is above the lines
//                          waiting for their picture (linesWaiting), not scrolled up.
//   SetDragging(on), Dragging(), SetHeld(on)

namespace kx4 {

class FollowRule final {
public:
    bool Follows(bool selected) const { return !m_scrolledUp && !selected && !m_dragging && !m_held; }
    void Left(bool atBottom, bool linesWaiting = false)
    {
        if (!linesWaiting || m_scrolledUp)
            m_scrolledUp = !atBottom;
    }
    void SetDragging(bool on) { m_dragging = on; }
    bool Dragging() const { return m_dragging; }
    void SetHeld(bool on) { m_held = on; }

private:
    bool m_scrolledUp = false;
    bool m_dragging = false;
    bool m_held = false;
};

} // namespace kx4
