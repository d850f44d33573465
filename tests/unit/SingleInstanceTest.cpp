// One bar per display: where its socket goes and what it does when the
// place is taken. Each case runs in a temporary folder standing in for the
// user's runtime and temporary folders.
#include "app/SingleInstance.h"
#include "app/LocalSocket.h"
#include "app/RuntimeFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uid_t kAnotherUser = 65534; // nobody

// A socket file nobody listens on, as a bar that was killed leaves it.
bool LeaveDeadSocket(const QString &path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  // The path has to be shorter than sun_path, as the copy checks no length. The structure was
  // zeroed, so the copied name ends in a NUL.
  std::copy(name.begin(), name.end(), address.sun_path);
  const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  // Closing the descriptor leaves the file in place, and connecting to it is then refused.
  close(fd);
  return bound;
}

// mkdir takes the umask off the mode, so chmod sets it again: with a umask of 022, a folder asked
// for as 0777 would be made as 0755. A path that already exists gives false.
bool MakeFolder(const QString &path, mode_t mode) {
  return mkdir(QFile::encodeName(path).constData(), mode) == 0 &&
         chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// Each test builds instances for display :50 or another one and looks at the socket path chosen,
// the warnings and the results of Listen and AskRunningBarToComeBack. The path is chosen when the
// instance is constructed, so whatever should influence it must be in place before that. The
// runtime and temporary folders and both variables are set anew for each test and data row, so
// tests may change them freely.
class SingleInstanceTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir folder;
  QString Runtime() const { return folder.filePath(QStringLiteral("runtime")); }
  QString Temporary() const { return folder.filePath(QStringLiteral("tmp")); }
  // Carries the user id, so that users who share a temporary folder get different names.
  QString Fallback() const {
    return Temporary() + QStringLiteral("/yanzhou-search-%1").arg(getuid());
  }

private slots:
  // An earlier row may have unset or redirected the variables, so both are set here and not once
  // for the whole run.
  void init() {
    QVERIFY(folder.isValid());
    QVERIFY(MakeFolder(Runtime(), 0700));
    QVERIFY(MakeFolder(Temporary(), 0700));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime()));
    qputenv("TMPDIR", QFile::encodeName(Temporary()));
  }

  void cleanup() {
    // A row may have left the folder at 0500, and entries cannot be removed from a folder without
    // write permission.
    chmod(QFile::encodeName(Runtime()).constData(), 0700);
    QDir(Runtime()).removeRecursively();
    QDir(Temporary()).removeRecursively();
  }

  // As the X library reads DISPLAY: host and display number.
  void oneSocketPerDisplayWhateverTheScreenProtocolOrLeadingZeros_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("key");
    // An empty host leaves nothing before the underscore, so ":0.1" gives "_0" once the screen is
    // dropped. Names that cannot be read as a display share the key "none".
    const std::pair<const char *, const char *> cases[] = {
        {":0", "_0"},
        {":0.1", "_0"},
        {"unix:0", "_0"},
        {":12", "_12"},
        {":50", "_50"},
        {":050", "_50"},
        {"unix/:50", "_50"},
        {"unix:050.0", "_50"},
        {"localhost:10.0", "localhost_10"},
        {"tcp/localhost:10", "localhost_10"},
        {"host/unix:3", "_3"}, // a protocol "host" over the local socket
        {"::1:5", "--1_5"},    // no path separator or colon in the name
        {"", "none"},
        {"no display", "none"},
        {":x", "none"},
    };
    for (const auto &[display, key] : cases)
      QTest::addRow("\"%s\"", display) << QString::fromUtf8(display) << QString::fromUtf8(key);
  }
  void oneSocketPerDisplayWhateverTheScreenProtocolOrLeadingZeros() {
    QFETCH(QString, display);
    QFETCH(QString, key);
    QCOMPARE(app::SingleInstance::DisplayKey(display), key);
  }

  void aLongDisplayNameIsHashedIntoAShortSocketName() {
    const QString shortName = app::SingleInstance::SocketName(QStringLiteral(":50"));
    QCOMPARE(shortName, QStringLiteral("yanzhou-search-_50"));
    // Written out in full, the name would be 217 characters: 15 of prefix, 200 of host and 2 for
    // "_1".
    const QString host(200, QLatin1Char('h'));
    const QString longName = app::SingleInstance::SocketName(host + QStringLiteral(":1"));
    // Differs from the other name in the display number alone, so this part must still count after
    // the shortening.
    const QString otherName = app::SingleInstance::SocketName(host + QStringLiteral(":2"));
    QCOMPARE_LE(longName.size(), app::SingleInstance::kLongestSocketName);
    QVERIFY(longName.startsWith(QStringLiteral("yanzhou-search-")));
    QCOMPARE_NE(longName, otherName);
    // The screen number is dropped before the name is shortened, so both screens share one socket.
    QCOMPARE(longName, app::SingleInstance::SocketName(host + QStringLiteral(":1.3")));
  }

  void theRuntimeFolderIsUsedWhenItIsPrivate() {
    const app::RuntimeFolder chosen = app::PrivateRuntimeFolder(100);
    QCOMPARE(chosen.path, Runtime());
    app::SingleInstance instance(QStringLiteral(":50"));
    QCOMPARE(instance.SocketPath(), Runtime() + QStringLiteral("/yanzhou-search-_50"));
  }

  // The mode column also tells what to make: 0 or more is a folder with that mode, -1 a file, -2 a
  // symbolic link and -3 a relative path for which nothing is made.
  void whatIsNotAPrivateFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("anotherOwner");
    QTest::addColumn<QString>("problem");
    QTest::newRow("open to the group") << "open" << 0750 << false << "has mode 0750, not 0700";
    QTest::newRow("not writable") << "readonly" << 0500 << false << "has mode 0500, not 0700";
    QTest::newRow("another user's") << "theirs" << 0700 << true << "belongs to another user";
    QTest::newRow("a file") << "file" << -1 << false << "is not a folder";
    // The link leads to the runtime folder, which would pass by itself, so the check must look at
    // the link and not at its target.
    QTest::newRow("a symbolic link") << "link" << -2 << false << "is not a folder";
    QTest::newRow("relative") << "" << -3 << false << "is not an absolute path";
  }

  void whatIsNotAPrivateFolder() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, anotherOwner);
    QFETCH(QString, problem);
    // Each row has a name of its own, since cleanup empties the runtime and temporary folders but
    // not these.
    QString path = folder.filePath(name);
    if (mode >= 0) {
      QVERIFY(MakeFolder(path, static_cast<mode_t>(mode)));
    } else if (mode == -1) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (mode == -2) {
      QVERIFY(QFile::link(Runtime(), path));
    } else {
      path = QStringLiteral("runtime");
    }
    // Giving a folder to another user takes root, so for an ordinary user the row is skipped.
    if (anotherOwner && chown(QFile::encodeName(path).constData(), kAnotherUser, kAnotherUser) != 0)
      QSKIP("changing a folder's owner needs root");
    QVERIFY2(app::WhyNotPrivate(path).contains(problem), qPrintable(app::WhyNotPrivate(path)));
    // The counterpart: an empty answer means the folder is private.
    QVERIFY(app::WhyNotPrivate(Runtime()).isEmpty());
  }

  // The runtime folder cannot hold the socket: the fallback in the
  // temporary folder is made, private, and used.
  void theFallbackIsMadePrivateWhenTheRuntimeFolderWillNotDo_data() {
    // A null value means that the variable is unset. The mode is applied to the usual runtime
    // folder in each row, also where the variable points elsewhere.
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<int>("runtimeMode");
    // With a slash and the 18 characters of "yanzhou-search-_50", these 90 already make 109, more
    // than the 108 bytes of sun_path on Linux, even before the leading folders are counted.
    const QByteArray longPath = QFile::encodeName(folder.filePath(QString(90, QLatin1Char('r'))));
    QTest::newRow("unset") << QByteArray() << 0700;
    QTest::newRow("not writable") << QFile::encodeName(Runtime()) << 0500;
    QTest::newRow("open to others") << QFile::encodeName(Runtime()) << 0777;
    QTest::newRow("too long for a socket") << longPath << 0700;
    QTest::newRow("relative") << QByteArray("runtime") << 0700;
  }

  void theFallbackIsMadePrivateWhenTheRuntimeFolderWillNotDo() {
    QFETCH(QByteArray, runtime);
    QFETCH(int, runtimeMode);
    if (runtime.isNull()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      // A folder that is not there yet is made private, so a missing folder or a wrong mode is not
      // what sends the start to the fallback.
      if (!QFile::exists(QFile::decodeName(runtime)))
        QVERIFY(MakeFolder(QFile::decodeName(runtime), 0700));
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QVERIFY(chmod(QFile::encodeName(Runtime()).constData(), static_cast<mode_t>(runtimeMode)) == 0);

    app::SingleInstance instance(QStringLiteral(":50"));
    QCOMPARE(instance.SocketPath(), Fallback() + QStringLiteral("/yanzhou-search-_50"));
    // Strictly smaller, which leaves a byte for the closing NUL.
    QVERIFY(instance.SocketPath().size() < int(sizeof(sockaddr_un::sun_path)));
    // Listen has not been called yet, so the constructor must have made the folder.
    QCOMPARE(app::WhyNotPrivate(Fallback()), QString());
    QVERIFY(instance.Listen([] {}));
    QVERIFY(QFileInfo(instance.SocketPath()).exists());
    // The long folder lies beside the two that cleanup removes.
    if (runtime.size() > 80)
      QDir(QFile::decodeName(runtime)).removeRecursively();
  }

  // The toolkit would make a missing runtime folder, a relative one in the
  // working folder: it is given the fallback instead, and nothing appears
  // where the variable pointed.
  void anUnusableRuntimeFolderIsNotMadeByTheToolkit_data() {
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QByteArray>("toolkitUses");
    // The fallback's path depends on the temporary folder and the user id, so it can be worked out
    // before the folder exists.
    const QByteArray fallback = QFile::encodeName(Fallback());
    QTest::newRow("relative") << QByteArray("runtime-here") << fallback;
    QTest::newRow("missing") << QFile::encodeName(folder.filePath(QStringLiteral("gone")))
                             << fallback;
    QTest::newRow("private") << QFile::encodeName(Runtime()) << QFile::encodeName(Runtime());
  }

  void anUnusableRuntimeFolderIsNotMadeByTheToolkit() {
    QFETCH(QByteArray, runtime);
    QFETCH(QByteArray, toolkitUses);
    const QString working = folder.filePath(QStringLiteral("working"));
    QVERIFY(MakeFolder(working, 0700));
    const QString previous = QDir::currentPath();
    // Goes back first and then removes the folder, so the process is not left in a deleted working
    // folder.
    const auto back = qScopeGuard([&] {
      QDir::setCurrent(previous);
      QDir(working).removeRecursively();
    });
    // An empty folder as the working folder: anything made for a relative path would show up here.
    QVERIFY(QDir::setCurrent(working));
    qputenv("XDG_RUNTIME_DIR", runtime);

    // Has to come before the toolkit is first asked for its runtime folder, which is the next
    // step.
    app::SingleInstance::KeepToolkitOutOfUnusableRuntimeFolder();
    const QString toolkits = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The variable itself is changed, so whatever reads it later gets the same folder as the
    // toolkit.
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), toolkitUses);
    QCOMPARE(QFile::encodeName(toolkits), toolkitUses);
    // Nothing was made for the relative path, and the next check says the same of the missing one.
    QCOMPARE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("gone"))));
  }

  // Someone made the fallback folder first: it is not used, the start says
  // why and goes on.
  void aSquattedFallbackIsNotUsed_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("anotherOwner");
    QTest::newRow("another user's") << 0777 << true;
    QTest::newRow("open to others") << 0777 << false;
    QTest::newRow("readable by others") << 0755 << false;
  }

  void aSquattedFallbackIsNotUsed() {
    QFETCH(int, mode);
    QFETCH(bool, anotherOwner);
    qunsetenv("XDG_RUNTIME_DIR");
    // The folder is made before the instance, with a mode that gives others access.
    QVERIFY(MakeFolder(Fallback(), static_cast<mode_t>(mode)));
    if (anotherOwner && chown(QFile::encodeName(Fallback()).constData(), kAnotherUser, 0) != 0)
      QSKIP("changing a folder's owner needs root");
    // The squatter listens where the bar's socket would be.
    QLocalServer squatter;
    QVERIFY(squatter.listen(Fallback() + QStringLiteral("/yanzhou-search-_50")));

    // Registered before the instance is constructed, so that the warning is expected wherever in
    // the start it comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^not kept to one bar per display: .*") +
                                            QRegularExpression::escape(Fallback())));
    app::SingleInstance instance(QStringLiteral(":50"));
    // An empty path is how an instance shows that it has no socket. Asking then reaches nobody,
    // and Listen still returns true so that the start goes on.
    QCOMPARE(instance.SocketPath(), QString());
    QVERIFY(!instance.AskRunningBarToComeBack());
    QVERIFY(instance.Listen([] {}));
    QVERIFY(!squatter.hasPendingConnections());
  }

  // A bar that got to listen first, while this start was slow: this start
  // asks it to come back and leaves, and its socket stays.
  void aSocketALiveBarAnswersOnIsNeverReplaced() {
    // Works out its path while nothing is there yet; the other server takes the place afterwards.
    app::SingleInstance slow(QStringLiteral(":50"));
    QLocalServer first;
    QVERIFY(first.listen(slow.SocketPath()));
    // False tells the caller to leave. The other server runs no event loop at this moment, so the
    // connection waits in its queue until the next line picks it up.
    QVERIFY(!slow.Listen([] {}));
    QVERIFY(first.waitForNewConnection(5000));
    QLocalSocket later;
    // Connecting again shows that the path still leads to the first server.
    later.connectToServer(slow.SocketPath());
    QVERIFY(later.waitForConnected(2000));
    QVERIFY(first.waitForNewConnection(5000));
  }

  void aSocketLeftByAKilledBarIsReplaced() {
    app::SingleInstance instance(QStringLiteral(":50"));
    // The leftover file would make a plain bind fail, as the address counts as taken.
    QVERIFY(LeaveDeadSocket(instance.SocketPath()));
    QVERIFY(instance.Listen([] {}));
    QLocalSocket later;
    later.connectToServer(instance.SocketPath());
    QVERIFY(later.waitForConnected(2000));
  }

  // Something at the socket's place in the runtime folder: every start
  // uses the fallback instead, and what was there stays.
  void somethingElseAtTheRuntimeSocketPathSendsEveryStartToTheFallback() {
    const QString inTheWay = Runtime() + QStringLiteral("/yanzhou-search-_50");
    QVERIFY(QDir().mkdir(inTheWay));
    int comeBacks = 0;
    // The constructor sees the folder in the way and chooses the fallback at once; Listen then
    // works there as usual.
    app::SingleInstance first(QStringLiteral(":50"));
    QCOMPARE(first.SocketPath(), Fallback() + QStringLiteral("/yanzhou-search-_50"));
    QVERIFY(first.Listen([&comeBacks] { ++comeBacks; }));
    // A second start has to reach the same path by itself, or it would not find the first one.
    app::SingleInstance later(QStringLiteral(":50"));
    QCOMPARE(later.SocketPath(), first.SocketPath());
    QVERIFY(later.AskRunningBarToComeBack());
    // The callback runs from the event loop, which QTRY_COMPARE keeps turning.
    QTRY_COMPARE(comeBacks, 1);
    QVERIFY(QFileInfo(inTheWay).isDir());
  }

  void somethingElseAtBothSocketPathsLeavesTheStartUnguarded() {
    QVERIFY(QDir().mkdir(Runtime() + QStringLiteral("/yanzhou-search-_50")));
    QVERIFY(MakeFolder(Fallback(), 0700));
    QVERIFY(QDir().mkdir(Fallback() + QStringLiteral("/yanzhou-search-_50")));
    // The pattern wants both places named, the runtime folder first.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^not kept to one bar per display: ") +
                                            QRegularExpression::escape(Runtime()) +
                                            QStringLiteral(".* and ") +
                                            QRegularExpression::escape(Fallback()) +
                                            QStringLiteral(".* are in the way")));
    app::SingleInstance instance(QStringLiteral(":50"));
    QCOMPARE(instance.SocketPath(), QString());
    QVERIFY(instance.Listen([] {}));
  }

  // A program that connects in a loop: every knock is answered, but the
  // bar comes back only about once per quiet time, and once more after the
  // last knock.
  void aBurstOfKnocksBringsTheBarBackAFewTimesNotOncePerKnock() {
    using Clock = std::chrono::steady_clock;
    app::SingleInstance instance(QStringLiteral(":50"));
    int comeBacks = 0;
    // Written by the callback and read here, both on this thread; the values shared with the
    // knocking thread are atomic.
    Clock::time_point lastComeBack;
    QVERIFY(instance.Listen([&] {
      ++comeBacks;
      lastComeBack = Clock::now();
    }));

    constexpr int kKnocks = 2000;
    std::atomic<int> answered = 0;
    std::atomic<Clock::time_point> lastKnockStarted;
    QEventLoop burstOver;
    QElapsedTimer burst;
    burst.start();
    std::thread knocker([&] {
      for (int i = 0; i < kKnocks; ++i) {
        // Noted before the knock, so a later come-back has the last knock behind it.
        lastKnockStarted = Clock::now();
        answered += app::KnockAndWaitForAnswer(instance.SocketPath(), 5000) ? 1 : 0;
      }
      // Queued, so that the loop is ended on its own thread, and also when the burst is over
      // before exec is reached.
      QMetaObject::invokeMethod(&burstOver, &QEventLoop::quit, Qt::QueuedConnection);
    });
    burstOver.exec();
    knocker.join();
    const qint64 burstMs = burst.elapsed();

    QCOMPARE(answered.load(), kKnocks);
    // The last knock may fall into a quiet time, so its come-back can arrive after the burst and
    // has to be waited for.
    QTRY_VERIFY(lastComeBack > lastKnockStarted.load());
    // One for each quiet time, plus the first and the last. Were the quiet time 250 ms, a burst of
    // 1000 ms would allow 1000 / 250 + 2 = 6.
    QVERIFY2(comeBacks <= burstMs / app::SingleInstance::kComeBackQuietMs + 2,
             qPrintable(QStringLiteral("%1 come-backs in %2 ms").arg(comeBacks).arg(burstMs)));
  }

  // A folder that appears where the socket should be while the start is on
  // its way to listen is not ours to remove.
  void somethingElseAtTheSocketPathIsLeftAndTheStartGoesOn() {
    // The instance comes first and the folder second. In the opposite order the constructor would
    // see the folder and choose the fallback.
    app::SingleInstance instance(QStringLiteral(":50"));
    QVERIFY(QDir().mkdir(instance.SocketPath()));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^not kept to one bar per display: ") +
                                            QRegularExpression::escape(Runtime()) +
                                            QStringLiteral(".* is in the way")));
    // True although no socket could be made there: the start goes on without the guard.
    QVERIFY(instance.Listen([] {}));
    QVERIFY(QFileInfo(Runtime() + QStringLiteral("/yanzhou-search-_50")).isDir());
  }
};

// The local sockets need an event loop but no window system.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
