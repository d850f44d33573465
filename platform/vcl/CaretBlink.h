#pragma once

namespace vcl {

// Pauses and resumes the blinking of the program's text carets. A paused
// caret stays drawn and still; resuming brings back the desktop's rate.
void PauseCaretBlink(bool paused);

} // namespace vcl
