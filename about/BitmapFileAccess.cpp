#include "about/BitmapFileAccess.h"

#include "about/BitmapFile.h"
#include "platform/text/LocaleText.h"
#include "platform/vcl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace about {
namespace {

// The largest file that can hold a bitmap within the limits, with room for
// the headers, a palette and a gap before the pixels.
constexpr qint64 kMaxBitmapFileBytes = kMaxBitmapPixels * 4 + qint64{64} * 1024;

} // namespace

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

void CannotOpenBitmapFile(const QString &fileName, int error) {
  const QString absolute = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
  const QString reason = text::ErrorReason(error);
  throw vcl::EFOpenError(
      QString(QStringLiteral("Cannot open file \"") + absolute + QStringLiteral("\". ") + reason)
          .toStdString());
}

OpenFile OpenBitmapFile(const QString &fileName) {
  const int fd =
      ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    CannotOpenBitmapFile(fileName, errno);
  return OpenFile(fd);
}

void CheckBitmapFileKind(const QString &fileName, mode_t mode, qint64 size) {
  if (S_ISDIR(mode))
    CannotOpenBitmapFile(fileName, EISDIR);
  // Devices, FIFOs and sockets open but never hold a bitmap; reading them
  // could block or never end.
  if (!S_ISREG(mode) || size > kMaxBitmapFileBytes)
    throw vcl::EInvalidGraphic(kInvalidBitmapMessage);
}

QByteArray ReadBitmapFileBytes(const OpenFile &file, qint64 size, const QString &fileName) {
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::pread(file.Get(), bytes.data() + filled,
                                  static_cast<std::size_t>(bytes.size() - filled), filled);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      CannotOpenBitmapFile(fileName, errno);
    if (count == 0)
      break; // the file shrank since its size was read
    filled += count;
  }
  bytes.truncate(filled);
  return bytes;
}

QByteArray ReadOpenedBitmapFile(const OpenFile &file, const QString &fileName,
                                struct stat &status) {
  if (::fstat(file.Get(), &status) != 0)
    CannotOpenBitmapFile(fileName, errno);
  CheckBitmapFileKind(fileName, status.st_mode, status.st_size);
  return ReadBitmapFileBytes(file, status.st_size, fileName);
}

} // namespace about
