// The shell's open service with the real process start: xdg-open is a small
// recording script put first on PATH.
#include "platform/shell/Shell.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
    if (!stat.open(QIODevice::ReadOnly))
      continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1())
      children.append(pid.toInt());
  }
  return children;
}

} // namespace

class ShellTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir folder;
  QByteArray previousPath;

  QString Records() const { return folder.filePath(QStringLiteral("records")); }
  QStringList Done() const {
    return QDir(Records()).entryList({QStringLiteral("*.done")}, QDir::Files, QDir::Name);
  }
  QByteArray Record(const QString &done, const char *kind) const {
    QFile file(Records() + '/' +
               QString(done).replace(QLatin1String(".done"), QLatin1String(kind)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool Open(const char *address) {
    return shell::ShellExecuteA(0, "open", address, nullptr, nullptr, shell::SW_SHOWNORMAL);
  }

private slots:
  void initTestCase() {
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    QFile recorder(folder.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(recorder.open(QIODevice::WriteOnly));
    recorder.write(kRecorder);
    recorder.close();
    QVERIFY(recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    previousPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);
    qputenv("YZ_SHELL_TEST_EARLY", "as at start");
    shell::RememberLaunchEnvironment();
    qputenv("YZ_SHELL_TEST_LATE", "set after start");
  }

  void init() { QVERIFY(QDir(Records()).removeRecursively() && QDir().mkpath(Records())); }

  void cleanupTestCase() { qputenv("PATH", previousPath); }

  void addressIsTheOneArgumentAndNoShellReadsIt() {
    const char *addresses[] = {
        "http://www.baidu.com/baidu?word=%CC%EC%C6%F8",
        "http://x/?q=$(touch pwned);`touch pwned` a b|c&d>e 'f' \"g\" *",
        "-h",
    };
    for (const char *address : addresses) {
      init();
      QVERIFY(Open(address));
      QTRY_COMPARE(Done().size(), 1);
      QCOMPARE(Record(Done()[0], ".done"), QByteArray(address) + '\0');
    }
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("bin/pwned"))));
  }

  void launcherGetsTheEnvironmentOfStartAndIsDetached() {
    const int leaked = ::open("/dev/null", O_RDONLY); // no close-on-exec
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
    QVERIFY(session.toInt() != getsid(0));
    QCOMPARE(Record(Done()[0], ".stdin").trimmed(), QByteArray("/dev/null"));
    QVERIFY2(!Record(Done()[0], ".fds").split('\n').contains(QByteArray::number(leaked)),
             Record(Done()[0], ".fds").constData());
  }

  void everyLauncherIsReapedHoweverManyClicks() {
    constexpr int kClicks = 25;
    for (int click = 0; click < kClicks; ++click)
      QVERIFY(Open("http://example.com/"));
    QTRY_COMPARE(Done().size(), kClicks);
    // Zombies are children too: none may be left once all have ended.
    QTRY_COMPARE(Children(), QList<int>());
  }

  void missingLauncherLeavesOneWarning() {
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral(
            "^cannot open http://example.com/: xdg-open was not found \\(install xdg-utils\\)$")));
    const bool started = Open("http://example.com/");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);

    QVERIFY(!started);
    QCOMPARE(Children(), QList<int>());
  }

  void launcherWarningsAreInTheShellCategory() {
    QLoggingCategory::setFilterRules(QStringLiteral("yz.shell.warning=false"));
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const bool started = Open("http://example.com/");
    qputenv("PATH", QFile::encodeName(folder.filePath(QStringLiteral("bin"))) + ':' + previousPath);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!started);
  }
};

QTEST_GUILESS_MAIN(ShellTest)
#include "ShellTest.moc"
