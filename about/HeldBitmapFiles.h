#pragma once

#include "about/BitmapFileAccess.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace about {

// What tells one file, and one state of its owner and permissions, from
// another: device, inode and the time of its last change of any kind.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changedSeconds = 0;
  std::uint32_t changedNanoseconds = 0;
  bool operator==(const FileIdentity &) const = default;
};

// ReadBitmapFile for the few files the logo tick reads again and again, at
// less cost a read: each file stays open between reads. A read asks the file
// system for the name's current file (up to date, on network file systems
// too) and, while that is still the file held open, unchanged in its owner,
// permissions and place, reads it whole through the open descriptor: one
// look-up and one read instead of opening, inspecting, reading and closing.
// Anything else, a failed look-up included, opens the name afresh. The bytes
// and the exceptions are those of ReadBitmapFile. At most `files` files are
// held, the least recently read given up first.
class HeldBitmapFiles {
public:
  explicit HeldBitmapFiles(std::size_t files = 2) : files_(files) {}

  QByteArray Read(const QString &fileName);

  // How many files are held open now.
  std::size_t Held() const { return held_.size(); }
  // How many reads opened their file afresh (the others read a held one).
  std::size_t Opens() const { return opens_; }

private:
  struct HeldFile {
    QString fileName;
    OpenFile file;
    FileIdentity identity;
  };

  void Forget(const QString &fileName);

  std::size_t files_;
  std::size_t opens_ = 0;
  std::vector<HeldFile> held_; // most recently read last
};

} // namespace about
