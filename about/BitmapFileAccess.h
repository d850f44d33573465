#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace about {

// The pieces of reading a bitmap file that every way of reading it shares,
// with its exceptions: vcl::EFOpenError for a file that cannot be opened or
// read, vcl::EInvalidGraphic for one that holds no bitmap within the limits.

// An open descriptor, closed with its owner.
class OpenFile {
public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(OpenFile &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile &operator=(OpenFile &&other) noexcept;
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
  ~OpenFile();

  int Get() const { return fd_; }

private:
  int fd_ = -1;
};

// "Cannot open file "<absolute, cleaned name>". <the system's reason>"
[[noreturn]] void CannotOpenBitmapFile(const QString &fileName, int error);

// Opens the file for reading; a FIFO does not wait for a writer.
OpenFile OpenBitmapFile(const QString &fileName);

// Throws unless the file is a regular file of a size a bitmap within the
// limits can have; a folder cannot be opened (EISDIR).
void CheckBitmapFileKind(const QString &fileName, mode_t mode, qint64 size);

// The file's first `size` bytes from its start, fewer if it is shorter now.
QByteArray ReadBitmapFileBytes(const OpenFile &file, qint64 size, const QString &fileName);

// An opened file read whole, after the checks above; `status` is what the
// opened file was found to be.
QByteArray ReadOpenedBitmapFile(const OpenFile &file, const QString &fileName,
                                struct stat &status);

} // namespace about
