/*
 * Passes a knock between two processes without sending data: connecting is the message and closing
 * is the answer. Listen binds a socket and hands it to a notifier, through which the event loop
 * calls Accept; that closes the waiting connections and then emits Knocked. KnockAndWaitForAnswer
 * is the other end. The kernel completes a connection from the backlog by itself, but the answer
 * comes only once the server's event loop runs.
 */
#include "app/LocalSocket.h"

#include "platform/text/LocaleText.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace app {
namespace {

// False when the path does not fit an address.
bool AddressOf(const QString &path, sockaddr_un &address) {
  const QByteArray bytes = QFile::encodeName(path);
  // Equal length is refused too, which keeps a byte for the terminating zero: where sun_path has
  // 108 bytes, a path of 107 fits.
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof(address.sun_path))
    return false;
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// Closes its descriptor on every early return. Release hands ownership to the caller and leaves -1
// behind, so the destructor then closes nothing.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

} // namespace

LocalServer::LocalServer() = default;

LocalServer::~LocalServer() {
  // The notifier goes first, while the descriptor it watches is still open.
  notifier_.reset();
  if (fd_ >= 0)
    ::close(fd_);
}

bool LocalServer::Listen(const QString &path) {
  sockaddr_un address{};
  if (!AddressOf(path, address)) {
    error_ = QStringLiteral("the path is too long for a local socket");
    return false;
  }
  // Non-blocking because Accept loops until no connection is left; on a blocking socket its last
  // accept4 would hang the event loop.
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0 ||
      ::bind(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
      ::listen(socket.Get(), SOMAXCONN) != 0) {
    // Read errno here, before the return: the destructor of the socket calls close, which may
    // change it.
    error_ = text::ErrorReason(errno);
    return false;
  }
  fd_ = socket.Release();
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &LocalServer::Accept);
  return true;
}

void LocalServer::Accept() {
  bool knocked = false;
  for (;;) {
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
      break; // none left (EAGAIN), or out of descriptors: tried again on the next knock
    ::close(connection);
    knocked = true;
  }
  if (knocked)
    emit Knocked();
}

bool KnockAndWaitForAnswer(const QString &path, int waitMs) {
  sockaddr_un address{};
  if (!AddressOf(path, address))
    return false;
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0)
    return false;
  // Connecting to a local socket is done at once, or refused.
  if (::connect(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
    return false;
  // The running bar answers by closing the connection.
  pollfd wait{socket.Get(), POLLIN, 0};
  if (::poll(&wait, 1, waitMs) > 0) {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(socket.Get(), &byte, 1);
  }
  return true;
}

} // namespace app
