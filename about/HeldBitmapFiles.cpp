#include "about/HeldBitmapFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace about {
namespace {

struct Status {
  mode_t mode = 0;
  qint64 size = 0;
};

// AT_STATX_FORCE_SYNC: a network file system asks its server, as an open
// would, instead of answering from attributes it cached a while ago.
Status StatusOf(int directory, const char *path, int flags, FileIdentity &identity, int &error) {
  struct statx status {};
  if (::statx(directory, path, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &status) != 0) {
    error = errno;
    return {};
  }
  error = 0;
  identity.device = (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor;
  identity.inode = status.stx_ino;
  identity.changedSeconds = status.stx_ctime.tv_sec;
  identity.changedNanoseconds = status.stx_ctime.tv_nsec;
  return {static_cast<mode_t>(status.stx_mode), static_cast<qint64>(status.stx_size)};
}

} // namespace

QByteArray HeldBitmapFiles::Read(const QString &fileName) {
  int error = 0;
  FileIdentity named;
  const Status status =
      StatusOf(AT_FDCWD, QFile::encodeName(fileName).constData(), 0, named, error);
  if (error != 0) {
    Forget(fileName);
    CannotOpenBitmapFile(fileName, error);
  }
  const auto held = std::find_if(held_.begin(), held_.end(),
                                 [&](const HeldFile &entry) { return entry.fileName == fileName; });
  if (held != held_.end() && held->identity == named) {
    CheckBitmapFileKind(fileName, status.mode, status.size);
    std::rotate(held, held + 1, held_.end());
    return ReadBitmapFileBytes(held_.back().file, status.size, fileName);
  }

  Forget(fileName);
  // The name may have changed hands since it was looked up: what counts is
  // the file that opened.
  OpenFile file = OpenBitmapFile(fileName);
  FileIdentity opened;
  const Status current = StatusOf(file.Get(), "", AT_EMPTY_PATH, opened, error);
  if (error != 0)
    CannotOpenBitmapFile(fileName, error);
  CheckBitmapFileKind(fileName, current.mode, current.size);
  QByteArray bytes = ReadBitmapFileBytes(file, current.size, fileName);
  if (files_ > 0) {
    if (held_.size() >= files_)
      held_.erase(held_.begin());
    held_.push_back({fileName, std::move(file), opened});
  }
  return bytes;
}

void HeldBitmapFiles::Forget(const QString &fileName) {
  std::erase_if(held_, [&](const HeldFile &entry) { return entry.fileName == fileName; });
}

} // namespace about
