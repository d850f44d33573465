#include "about/HeldBitmapFiles.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace about {
namespace {

struct Status {
  mode_t mode = 0;
  qint64 size = 0;
};

// The name's current file. AT_STATX_FORCE_SYNC: a network file system asks
// its server, as an open would, instead of answering from attributes it
// cached a while ago.
bool LookUp(const QString &fileName, Status &status, FileIdentity &identity) {
  struct statx found {};
  if (::statx(AT_FDCWD, QFile::encodeName(fileName).constData(), AT_STATX_FORCE_SYNC,
              STATX_BASIC_STATS, &found) != 0)
    return false;
  status = {static_cast<mode_t>(found.stx_mode), static_cast<qint64>(found.stx_size)};
  identity = {makedev(found.stx_dev_major, found.stx_dev_minor), found.stx_ino,
              found.stx_ctime.tv_sec, found.stx_ctime.tv_nsec};
  return true;
}

} // namespace

QByteArray HeldBitmapFiles::Read(const QString &fileName) {
  Status status;
  FileIdentity named;
  const bool found = LookUp(fileName, status, named);
  const auto held = std::find_if(held_.begin(), held_.end(),
                                 [&](const HeldFile &entry) { return entry.fileName == fileName; });
  if (found && held != held_.end() && held->identity == named) {
    CheckBitmapFileKind(fileName, status.mode, status.size);
    std::rotate(held, held + 1, held_.end());
    return ReadBitmapFileBytes(held_.back().file, status.size, fileName);
  }

  // Opened afresh: a name that is gone fails as the open fails (and where a
  // sandbox refuses the look-up, every read is a fresh open). The name may
  // have changed hands since the look-up: what counts is the file that
  // opened.
  Forget(fileName);
  ++opens_;
  OpenFile file = OpenBitmapFile(fileName);
  struct stat opened {};
  QByteArray bytes = ReadOpenedBitmapFile(file, fileName, opened);
  if (files_ > 0) {
    if (held_.size() >= files_)
      held_.erase(held_.begin());
    held_.push_back({fileName, std::move(file),
                     {opened.st_dev, opened.st_ino, opened.st_ctim.tv_sec,
                      static_cast<std::uint32_t>(opened.st_ctim.tv_nsec)}});
  }
  return bytes;
}

void HeldBitmapFiles::Forget(const QString &fileName) {
  std::erase_if(held_, [&](const HeldFile &entry) { return entry.fileName == fileName; });
}

} // namespace about
