#pragma once

#include <QPoint>

#include <optional>

namespace x11 {

// What a window manager made of a move the window asked for, judged from the
// window's real place read back from the X server after the window manager
// has had time to answer. A window manager may put the window elsewhere, or
// refuse without a word, or only be slow: a reading that is not the asked
// place is taken for its answer once the next reading agrees with it.
class MoveAnswer {
public:
  enum class Verdict {
    Nothing, // no move is waiting for its answer
    Pending, // not there yet: read again later
    Arrived, // the window is where it was asked
    Held,    // the window manager keeps it at HeldAt()
  };

  // A move was asked for; readings taken before it no longer count.
  void Asked(QPoint place);
  // The user moves the window: where it goes is theirs, not an answer.
  void Forget();
  Verdict Read(QPoint real);

  bool Waiting() const { return asked_.has_value(); }
  const std::optional<QPoint> &AskedPlace() const { return asked_; }
  // Where the window manager held the last move, until the next is asked.
  const std::optional<QPoint> &HeldAt() const { return held_; }

private:
  std::optional<QPoint> asked_;
  std::optional<QPoint> lastReading_;
  std::optional<QPoint> held_;
  int readings_ = 0;
};

} // namespace x11
