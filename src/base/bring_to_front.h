#pragma once

class QString;
class QWidget;

namespace pixmere {

// Raises the window; a minimised window is restored and that is all; otherwise, unless it is
// already the active window, it is made the active one. Under Wayland no program raises its own
// window: the compositor is asked to activate it, with the token last offered when there is
// one (it lets the window take the focus), and decides. GUI thread only.
void BringWindowToFront(QWidget* window);

// The desktop's activation token for the next BringWindowToFront (from a second start or
// pixmere-link, which the launcher gave it); taken by that call. GUI thread only.
void OfferActivationToken(const QString& token);

// The window system places the windows and decides which is in front (Wayland): a program can
// neither read nor set where a window is. GUI thread only, once the application exists.
bool CompositorPlacesWindows();

}  // namespace pixmere
