#pragma once

class QQuickWindow;

namespace orvanta {

// Gives a frameless window the shape of the rounded dialog it shows, where that dialog fills the whole window
// (its content item or one of their first descendants, with a `radius`): outside the corners the window is not
// there and what lies beneath shows, on a desktop with a compositor and without one (there a see-through
// corner shows black). A square dialog keeps its whole window. The shape follows the window's size from then
// on. Main thread.
void followRoundedContentShape(QQuickWindow& window);

// The shape for the window's content as it is now (as `followRoundedContentShape` sets it once).
void applyRoundedContentShape(QQuickWindow& window);

}  // namespace orvanta
