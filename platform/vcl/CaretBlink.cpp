#include "platform/vcl/CaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <utility>

namespace vcl {
namespace {

// The desktop's flash time while the blink is paused, else 0.
int pausedFlashTime = 0;

} // namespace

void PauseCaretBlink(bool paused) {
  QStyleHints *hints = QGuiApplication::styleHints();
  if (paused && pausedFlashTime == 0 && hints->cursorFlashTime() > 0) {
    pausedFlashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
  } else if (!paused && pausedFlashTime > 0) {
    hints->setCursorFlashTime(std::exchange(pausedFlashTime, 0));
  }
}

} // namespace vcl
