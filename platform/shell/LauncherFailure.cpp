#include "platform/shell/LauncherFailure.h"

#include "platform/text/LocaleText.h"

#include <cerrno>
#include <sys/wait.h>

namespace shell {
namespace {

// A longer address is shown up to here: the box is for the reason, and an
// address can be over 100,000 characters long.
constexpr qsizetype kLongestAddressShown = 300;

} // namespace

LauncherFailure StartFailure(const QString &address, int error) {
  if (error == ENOENT)
    return {
        QStringLiteral("cannot open %1: xdg-open was not found (install xdg-utils)").arg(address),
        QStringLiteral("找不到 xdg-open，请安装 xdg-utils。")};
  const QString reason = text::ErrorReason(error);
  return {QStringLiteral("cannot start xdg-open: %1").arg(reason),
          QStringLiteral("无法启动 xdg-open：%1。").arg(reason)};
}

std::optional<LauncherFailure> ExitFailure(const QString &address, int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    return LauncherFailure{QStringLiteral("cannot open %1: xdg-open was ended by signal %2")
                               .arg(address, QString::number(signal)),
                           QStringLiteral("xdg-open 被信号 %1 终止。").arg(signal)};
  }
  if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) == 0)
    return std::nullopt;
  const int status = WEXITSTATUS(waitStatus);
  QString reason;
  switch (status) {
  case 1:
    reason = QStringLiteral("xdg-open 报告命令行有误（退出状态 1）。");
    break;
  case 2:
    reason = QStringLiteral("xdg-open 报告要打开的文件不存在（退出状态 2）。");
    break;
  case 3:
    reason = QStringLiteral("没有找到能打开它的程序（xdg-open 退出状态 3）。");
    break;
  case 4:
    reason = QStringLiteral("打开它的程序未能运行（xdg-open 退出状态 4）。");
    break;
  default:
    reason = QStringLiteral("xdg-open 以退出状态 %1 结束。").arg(status);
  }
  return LauncherFailure{QStringLiteral("cannot open %1: xdg-open exited with status %2")
                             .arg(address, QString::number(status)),
                         reason};
}

QString OpenFailureMessage(const QString &address, const QString &reason) {
  QString shown = address.left(kLongestAddressShown);
  if (shown.size() < address.size())
    shown += QChar(0x2026); // …
  return QStringLiteral("无法打开网址：%1\n%2").arg(shown, reason);
}

} // namespace shell
