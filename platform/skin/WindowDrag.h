#pragma once

class QMouseEvent;
class QWidget;

namespace skin {

// Starts moving the top-level window of `source` after the left-button press
// `press` was delivered to `source`. The window manager moves the window when
// it can; without one, the window follows the global pointer position of the
// mouse events `source` receives until the left button is released. The
// window first gets a QEvent::NonClientAreaMouseButtonPress, as for a press
// on a frame.
void StartWindowDrag(QWidget *source, const QMouseEvent &press);

} // namespace skin
