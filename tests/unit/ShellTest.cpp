// The shell's open service with the real process start: xdg-open is a small
// recording script put first on PATH.
#include "platform/shell/Shell.h"
#include "platform/shell/ChildReaper.h"
#include "platform/shell/LauncherFailure.h"
#include "platform/vcl/Dialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the stand-in for xdg-open writes, one file per start named by its pid:
// its arguments (each ended by a NUL), its environment, its session id and
// its open descriptors.
constexpr const char *kRecorder = R"(#!/bin/sh
out="$(dirname "$0")/../records/$$"
printf '%s\0' "$@" > "$out.args"
env > "$out.env"
read -r stat < /proc/$$/stat
echo "$stat" | sed 's/^.*) //' | cut -d' ' -f4 > "$out.session"
ls /proc/$$/fd > "$out.fds"
readlink /proc/$$/fd/0 > "$out.stdin"
mv "$out.args" "$out.done"
)";

// The processes whose parent is this one.
QList<int> Children() {
  QList<int> children;
  const QString self = QString::number(getpid());
  for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Entries without a readable stat file are passed over, among them processes that ended after
    // the folder was listed.
    if (!stat.open(QIODevice::ReadOnly))
      continue;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold blanks or parentheses, so
    // splitting starts after the last one. From "42 (a b) S 7 1" this leaves "S", "7", "1", and
    // field 1 is the parent's pid.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1())
      children.append(pid.toInt());
  }
  return children;
}

// A launcher that stays until it is ended, as xdg-open does while a
// browser it started runs.
constexpr const char *kLingerer = R"(#!/bin/sh
: > "$(dirname "$0")/../records/$$.done"
exec sleep 600
)";

// QDir::System is needed because pipes, sockets and devices do not count as plain files.
int OpenDescriptors() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

// Each test starts launchers through the shell service and reads what they left in the temporary
// folder. That folder holds bin/xdg-open, which PATH finds first, and records, which is emptied
// before each test. The launcher is set up once for the whole run, so a test that replaces it has
// to put the recorder back; likewise a test that changes PATH, the locale or the logging rules
// restores them itself.
class ShellTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir folder;
  // PATH as it was before the run; tests that narrow PATH rebuild it from this and the bin folder.
  QByteArray previousPath;

  QString Records() const { return folder.filePath(QStringLiteral("records")); }
  // The recorder renames its .args file to .done as its last step, so a name listed here means
  // that the start's other records are complete.
  QStringList Done() const {
    return QDir(Records()).entryList({QStringLiteral("*.done")}, QDir::Files, QDir::Name);
  }
  // Swaps the suffix to find a record of the same start: "123.done" with kind ".env" reads
  // "123.env", and kind ".done" reads the arguments. A file that cannot be opened gives an empty
  // array, which a caller cannot tell from an empty record.
  QByteArray Record(const QString &done, const char *kind) const {
    QFile file(Records() + '/' +
               QString(done).replace(QLatin1String(".done"), QLatin1String(kind)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // No owner window, unlike OpenOwned.
  static bool Open(const char *address) {
    return shell::ShellExecuteA(0, "open", address, nullptr, nullptr, shell::SW_SHOWNORMAL);
  }
  // As the bar opens: with its window as owner, so failures are told in a box.
  static bool OpenOwned(const char *address) {
    return shell::ShellExecuteA(1, nullptr, address, nullptr, nullptr, shell::SW_SHOWNORMAL);
  }
  QString Launcher() const { return folder.filePath(QStringLiteral("bin/xdg-open")); }
  // Puts `content` at bin/xdg-open with `permissions`; a null content makes it a folder.
  void PlaceLauncher(const QByteArray &content, QFile::Permissions permissions) const {
    // The path may hold a file or a folder from an earlier call. Each of the two calls removes one
    // kind, and the one that does not fit fails without effect.
    QFile::remove(Launcher());
    QDir().rmdir(Launcher());
    // Null and empty differ here: an empty but non-null array goes on to write an empty file.
    // Permissions are not applied to a folder.
    if (content.isNull()) {
      QVERIFY(QDir().mkdir(Launcher()));
      return;
    }
    QFile launcher(Launcher());
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write(content);
    // Closed before anything starts it, because Linux refuses to execute a file that is still open
    // for writing.
    launcher.close();
    QVERIFY(launcher.setPermissions(permissions));
  }
  void PutBackRecorder() const {
    PlaceLauncher(kRecorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

private slots:
  // The order matters. The environment is remembered between setting the EARLY and the LATE
  // variable, so a launcher that sees the first and not the second was given the remembered copy,
  // not the current one.
  void initTestCase() {
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    QFile recorder(folder.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(recorder.open(QIODevice::WriteOnly));
    recorder.write(kRecorder);
    recorder.close();
    QVERIFY(recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    previousPath = qgetenv("PATH");
    // Our folder goes first and the old PATH stays behind it, because the recorder itself needs
    // dirname, sed, cut and other system tools.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);
    qputenv("YZ_SHELL_TEST_EARLY", "as at start");
    shell::RememberLaunchEnvironment();
    qputenv("YZ_SHELL_TEST_LATE", "set after start");
  }

  // Qt Test calls this before each test function and each data row, so Done() counts the starts of
  // the current one alone.
  void init() { QVERIFY(QDir(Records()).removeRecursively() && QDir().mkpath(Records())); }

  void cleanupTestCase() { qputenv("PATH", previousPath); }

  void addressIsTheOneArgumentAndNoShellReadsIt() {
    // The second address would create a file named pwned if a shell expanded it, and its blanks
    // would split it into several arguments. The third looks like an option and must still arrive
    // as it is.
    const char *addresses[] = {
        "http://www.baidu.com/baidu?word=%CC%EC%C6%F8",
        "http://x/?q=$(touch pwned);`touch pwned` a b|c&d>e 'f' \"g\" *",
        "-h",
    };
    for (const char *address : addresses) {
      // Called again by hand, since all the addresses share one test function and each expects
      // exactly one record.
      init();
      QVERIFY(Open(address));
      // The launcher runs on its own after Open returns, so its record has to be waited for.
      QTRY_COMPARE(Done().size(), 1);
      // The recorder ends each argument with a NUL, so equality with the address and a single NUL
      // proves both the bytes and the count.
      QCOMPARE(Record(Done()[0], ".done"), QByteArray(address) + '\0');
    }
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("bin/pwned"))));
  }

  void launcherGetsTheEnvironmentOfStartAndIsDetached() {
    // Without close-on-exec a child would inherit this descriptor unless the service closes it,
    // which is what the .fds record shows.
    const int leaked = ::open("/dev/null", O_RDONLY); // no close-on-exec
    // Numbers 0 to 2 are the standard streams, which are left out of this check.
    QVERIFY(leaked > 2);
    QVERIFY(Open("http://example.com/"));
    ::close(leaked);
    QTRY_COMPARE(Done().size(), 1);
    const QByteArray environment = Record(Done()[0], ".env");
    QVERIFY(environment.contains("\nYZ_SHELL_TEST_EARLY=as at start\n"));
    QVERIFY(!environment.contains("YZ_SHELL_TEST_LATE"));
    // A session of its own, input from /dev/null, nothing of ours but
    // standard output and error.
    const QByteArray session = Record(Done()[0], ".session").trimmed();
    QVERIFY(!session.isEmpty());
    // getsid(0) is the session of this process; a launcher in the same one would still be tied to
    // its terminal.
    QVERIFY(session.toInt() != getsid(0));
    QCOMPARE(Record(Done()[0], ".stdin").trimmed(), QByteArray("/dev/null"));
    QVERIFY2(!Record(Done()[0], ".fds").split('\n').contains(QByteArray::number(leaked)),
             Record(Done()[0], ".fds").constData());
  }

  void everyLauncherIsReapedHoweverManyClicks() {
    constexpr int kClicks = 25;
    // Nothing is waited for between the starts, so many launchers can be alive or ending at once.
    for (int click = 0; click < kClicks; ++click)
      QVERIFY(Open("http://example.com/"));
    QTRY_COMPARE(Done().size(), kClicks);
    // Zombies are children too: none may be left once all have ended.
    QTRY_COMPARE(Children(), QList<int>());
  }

  void missingLauncherLeavesOneWarning() {
    QTemporaryDir empty;
    // PATH holds nothing but an empty folder, so an xdg-open installed on the system is not found
    // either.
    qputenv("PATH", QFile::encodeName(empty.path()));
    // Any warning that is not expected fails the test, and so does an expected one that does not
    // come. Together with the single ignoreMessage this means exactly one warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral(
            "^cannot open http://example.com/: xdg-open was not found \\(install xdg-utils\\)$")));
    const bool started = Open("http://example.com/");
    // Put back before the first check, because a failing QVERIFY leaves the function at once.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);

    QVERIFY(!started);
    // A start that fails must not leave a child behind either.
    QCOMPARE(Children(), QList<int>());
  }

  // The launcher column carries three cases: an empty array means no file at all, a null one a
  // folder in its place, and anything else the content of the file. In the line column %1 stands
  // for the address; the lines without it come from failures to start.
  void eachLauncherFailureIsToldInABoxWithItsReason_data() {
    QTest::addColumn<QByteArray>("launcher");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("line");
    const QByteArray folderInstead; // null
    QTest::newRow("missing") << QByteArray("") << false
                             << QStringLiteral("找不到 xdg-open，请安装 xdg-utils。")
                             << QStringLiteral(
                                    "cannot open %1: xdg-open was not found (install xdg-utils)");
    QTest::newRow("not executable") << QByteArray(kRecorder) << false
                                    << QStringLiteral("无法启动 xdg-open：Permission denied。")
                                    << QStringLiteral("cannot start xdg-open: Permission denied");
    QTest::newRow("a folder") << folderInstead << true
                              << QStringLiteral("无法启动 xdg-open：Permission denied。")
                              << QStringLiteral("cannot start xdg-open: Permission denied");
    // The kernel rejects a script without an interpreter line. The row expects that error to be
    // told, not the text to be handed to a shell.
    QTest::newRow("no #!") << QByteArray("echo not a script\n") << true
                           << QStringLiteral("无法启动 xdg-open：Exec format error。")
                           << QStringLiteral("cannot start xdg-open: Exec format error");
    QTest::newRow("status 3") << QByteArray("#!/bin/sh\nexit 3\n") << true
                              << QStringLiteral("没有找到能打开它的程序（xdg-open 退出状态 3）。")
                              << QStringLiteral("cannot open %1: xdg-open exited with status 3");
    QTest::newRow("status 4") << QByteArray("#!/bin/sh\nexit 4\n") << true
                              << QStringLiteral("打开它的程序未能运行（xdg-open 退出状态 4）。")
                              << QStringLiteral("cannot open %1: xdg-open exited with status 4");
    QTest::newRow("status 9") << QByteArray("#!/bin/sh\nexit 9\n") << true
                              << QStringLiteral("xdg-open 以退出状态 9 结束。")
                              << QStringLiteral("cannot open %1: xdg-open exited with status 9");
    // The script kills itself, so it ends without an exit status and the signal number is told
    // instead.
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -KILL $$\n") << true
                            << QStringLiteral("xdg-open 被信号 9 终止。")
                            << QStringLiteral("cannot open %1: xdg-open was ended by signal 9");
  }

  // Covers failures at the start and failures of a launcher that did start. The second kind is
  // known once the child has ended, so the box is waited for in both cases.
  void eachLauncherFailureIsToldInABoxWithItsReason() {
    QFETCH(QByteArray, launcher);
    QFETCH(bool, executable);
    QFETCH(QString, reason);
    QFETCH(QString, line);
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
    // The missing launcher: PlaceLauncher would write an empty file for this value, so the old one
    // is removed instead.
    if (launcher.isEmpty() && !launcher.isNull())
      QFile::remove(Launcher());
    else
      PlaceLauncher(launcher, executable ? readWrite | QFile::ExeOwner : readWrite);
    // Copied into a string, because the text setlocale returns may be overwritten by the next
    // call. The "C" locale then gives the system's reasons in English, as the table has them.
    const std::string previousLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // Only this folder: posix_spawnp would go on to the system's xdg-open.
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))));

    // Declared before the hook that refers to it, so it is destroyed after the hook is gone.
    QList<vcl::MessageBoxShown> boxes;
    const vcl::OverrideMessageBox hook([&](const vcl::MessageBoxShown &box) { boxes.append(box); });
    const char *address = "https://www.baidu.com/baidu?word=%CC%EC%C6%F8%20x";
    // Lines without the marker are left alone, since QString::arg warns when there is nothing to
    // replace, and that would be one more warning in the output.
    if (line.contains(QLatin1String("%1")))
      line = line.arg(QLatin1String(address));
    // Besides hiding the line, this makes the test fail if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
    // The result is not compared, because a launcher that starts and then fails is among the rows.
    OpenOwned(address);
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);
    std::setlocale(LC_ALL, previousLocale.c_str());
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // Both values go in with one arg call, so a percent sequence in the address, such as %20, is
    // not taken for a place marker.
    QCOMPARE(boxes[0].text,
             QStringLiteral("无法打开网址：%1\n%2").arg(QLatin1String(address), reason));
    QTRY_COMPARE(Children(), QList<int>());
    PutBackRecorder();
    // As between two clicks: the event loop comes round.
    QCoreApplication::processEvents();
  }

  void aLauncherThatSucceedsShowsNoBox() {
    QList<vcl::MessageBoxShown> boxes;
    const vcl::OverrideMessageBox hook([&](const vcl::MessageBoxShown &box) { boxes.append(box); });
    QVERIFY(OpenOwned("https://example.com/"));
    // The record appears shortly before the script ends, so the end of the child is waited for
    // separately on the next line.
    QTRY_COMPARE(Done().size(), 1);
    QTRY_COMPARE(Children(), QList<int>());
    // Reported, if at all, once the event that saw it end is done.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.size(), 0);
  }

  // Three launchers fail at nearly the same time. The hook stands for an open box: it keeps the
  // event loop running until the others have ended, then notes how many boxes have been shown. Had
  // a second one opened on top, nested would be more than 1.
  void oneBoxAtATimeWhileFailuresEndTogether() {
    PlaceLauncher("#!/bin/sh\nexit 4\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    int shown = 0;
    int nested = 0;
    const vcl::OverrideMessageBox hook([&](const vcl::MessageBoxShown &) {
      ++shown;
      // While this box is open the other launchers end, or have ended
      // already and wait in the queue.
      QTRY_COMPARE_WITH_TIMEOUT(Children(), QList<int>(), 10000);
      // Goes round several times so that reports queued by the ended launchers get their turn
      // while the box is still open.
      for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      nested = shown;
    });
    // Each call covers one message, and all three failures are logged although one box is shown.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("status 4$")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("status 4$")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("status 4$")));
    for (int search = 0; search < 3; ++search)
      QVERIFY(OpenOwned("https://example.com/"));
    QTRY_COMPARE(shown, 1);
    QCOMPARE(nested, 1);
    PutBackRecorder();
    QCoreApplication::processEvents();
  }

  // The reason comes in the encoding of the user's locale.
  void theSystemsReasonIsReadInTheLocalesEncoding() {
    const std::string previousLocale = std::setlocale(LC_ALL, nullptr);
    // LOCPATH makes the C library look for compiled locales in the folder the build provides, so
    // the system need not have this one installed.
    QVERIFY(setenv("LOCPATH", YZ_TEST_LOCALES, 1) == 0);
    // LANGUAGE takes precedence over the locale when messages are translated, so it could bring
    // the reason in another language.
    QVERIFY(unsetenv("LANGUAGE") == 0);
    QVERIFY2(std::setlocale(LC_ALL, "zh_CN.GB18030") != nullptr,
             "the test locale is built with the test");
    // The error number is passed in directly, so no process is started.
    const shell::LauncherFailure failure =
        shell::StartFailure(QStringLiteral("https://x/"), EACCES);
    // Restored before the comparison, which may leave the function.
    std::setlocale(LC_ALL, previousLocale.c_str());
    unsetenv("LOCPATH");
    QCOMPARE(failure.reason, QStringLiteral("无法启动 xdg-open：权限不够。"));
  }

  void aVeryLongAddressIsCutShortInTheBox() {
    // The part before the letters is 13 characters long, so the 300 that are kept are those 13 and
    // 287 letters. An ellipsis marks the cut, and the reason after it stays whole.
    const QString address = QStringLiteral("https://x/?q=") + QString(200000, QLatin1Char('a'));
    const QString text = shell::OpenFailureMessage(address, QStringLiteral("原因"));
    QCOMPARE(text, QStringLiteral("无法打开网址：") + address.left(300) + QChar(0x2026) +
                       QStringLiteral("\n原因"));
  }

  // Launchers a browser keeps running, more than this process has
  // descriptors for: each starts, no more than the bound are watched by a
  // descriptor, and every one is reaped once they end. With fewer free
  // descriptors than the bound, the ones that cannot be had are no
  // obstacle either.
  void manyLingeringLaunchersUseBoundedDescriptorsAndLeaveNoZombie_data() {
    // The number of descriptors the lowered limit leaves above those open when it is set.
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("roomForTheBound");
    QTest::newRow("room for the bound") << shell::kMaxWatchedChildren + 8 << true;
    QTest::newRow("fewer than the bound") << 4 << false;
  }

  void manyLingeringLaunchersUseBoundedDescriptorsAndLeaveNoZombie() {
    QFETCH(int, free);
    QFETCH(bool, roomForTheBound);
    PlaceLauncher(kLingerer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two held back, so that this test can still look once the launchers
    // have taken what there is.
    const int heldBack[] = {::open("/dev/null", O_RDONLY), ::open("/dev/null", O_RDONLY)};
    // Counted with the two held back included, so closing them later frees two places below the
    // limit.
    const int atRest = OpenDescriptors();
    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &previous) == 0);
    // Just the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges.
    rlimit low = previous;
    low.rlim_cur = static_cast<rlim_t>(atRest + free);
    QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    // Runs however the function is left, so a failed check does not leave later tests with few
    // descriptors, silenced warnings or the lingering launcher.
    const auto restore = qScopeGuard([&] {
      setrlimit(RLIMIT_NOFILE, &previous);
      QLoggingCategory::setFilterRules(QString());
      PutBackRecorder();
    });

    constexpr int kLaunchers = 100;
    int started = 0;
    // Starts are counted and compared later, because a failed check at this point would end the
    // test before the descriptors held back are freed.
    for (int search = 0; search < kLaunchers; ++search)
      started += Open("https://example.com/") ? 1 : 0;
    for (const int descriptor : heldBack)
      ::close(descriptor);
    QCOMPARE(started, kLaunchers);
    QTRY_COMPARE(Done().size(), kLaunchers);
    // The exact comparison needs kLaunchers to be no smaller than kMaxWatchedChildren. With few
    // descriptors, some launchers must be watched all the same.
    if (roomForTheBound)
      QCOMPARE(shell::WatchedChildren(), shell::kMaxWatchedChildren);
    else
      QVERIFY(shell::WatchedChildren() > 0 && shell::WatchedChildren() <= free + 1);
    // The script replaces itself with sleep by exec, so these pids belong to the sleeping
    // processes and the signal below reaches them directly.
    const QList<int> children = Children();
    QCOMPARE(children.size(), kLaunchers);

    // Ended by a signal: each says so on stderr, which is not looked at here.
    QLoggingCategory::setFilterRules(QStringLiteral("yz.shell.warning=false"));
    for (const int child : children)
      ::kill(child, SIGTERM);
    // Longer than the usual wait, as a hundred children have to be reaped, including those without
    // a descriptor of their own.
    QTRY_COMPARE_WITH_TIMEOUT(Children(), QList<int>(), 15000);
    QCOMPARE(shell::WatchedChildren(), 0);
  }

  // With the category's warnings switched off, any warning that still appears comes from elsewhere
  // and fails the test.
  void launcherWarningsAreInTheShellCategory() {
    QLoggingCategory::setFilterRules(QStringLiteral("yz.shell.warning=false"));
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const bool started = Open("http://example.com/");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);
    // An empty rule string takes the filter away again, before the check that may leave the
    // function.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!started);
  }
};

// Gives the tests an event loop without a window system; the message boxes are caught by hooks.
QTEST_GUILESS_MAIN(ShellTest)
#include "ShellTest.moc"
