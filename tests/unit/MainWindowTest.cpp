/*
 * Tests the search bar window through real mouse and key events on a form that the fixture builds
 * anew for each test. Message boxes and program launches are caught by two recorders and kept in
 * lists, so a test can tell what a click led to without a dialog or a browser. The first tests fix
 * the geometry, stacking, focus and engine list; the later ones type a query, click search and
 * compare the recorded address. The expected addresses are built from the search::SearchEngines
 * table, whose rows must stand in the same order as the items of the engine box.
 */
#include "platform/shell/Shell.h"
#include "platform/text/Codepage936.h"
#include "platform/vcl/Dialogs.h"
#include "search/SearchAddress.h"
#include "search/SearchEngines.h"
#include "tests/unit/BarWindowFixture.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Launch {
  QString program;
  QStringList arguments;
};

} // namespace

class MainWindowTest : public QObject, private BarWindowFixture {
  Q_OBJECT

private:
  QList<vcl::MessageBoxShown> boxes;
  QList<Launch> launches;
  // The recorders last as long as the test object. Both lists are declared before them because the
  // lambdas write to the lists through this.
  const vcl::OverrideMessageBox boxRecorder{
      [this](const vcl::MessageBoxShown &box) { boxes.append(box); }};
  const shell::OverrideLauncher launchRecorder{
      [this](const QString &program, const QStringList &arguments, const QProcessEnvironment &) {
        launches.append({program, arguments});
        // Tells the caller that the launch worked, though no program is started.
        return true;
      }};

  QStringList EngineItems() const {
    QStringList items;
    for (int row = 0; row < ui().ComboBox1->count(); ++row)
      items << ui().ComboBox1->itemText(row);
    return items;
  }

  // The point is the middle of the 80 x 32 button, counted from its own corner.
  void ClickSearch() { QTest::mouseClick(ui().SkinButton1, Qt::LeftButton, {}, QPoint(40, 16)); }

private slots:
  // Qt Test runs this before each test function and each data row, so no record or typed text
  // carries over from the one before.
  void init() {
    boxes.clear();
    launches.clear();
    QVERIFY(ShowNewBar());
  }

  // Qt Test also runs this after a test that failed, so the next init does not meet a bar left
  // open.
  void cleanup() { CloseBar(); }

  void windowIsABorderlessTopmostStripAtItsPlace() {
    QCOMPARE(form->size(), QSize(350, 50));
    QCOMPARE(form->pos(), QPoint(208, 99));
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }

  void controlsSitWhereDeclared() {
    QCOMPARE(ui().SkinForm1->geometry(), QRect(0, 0, 350, 50));
    QCOMPARE(ui().SkinImage1->geometry(), QRect(0, 0, 350, 50));
    QCOMPARE(ui().SkinButton1->geometry(), QRect(264, 14, 80, 32));
    QCOMPARE(ui().SkinButton2->geometry(), QRect(320, -2, 15, 15));
    QCOMPARE(ui().SkinButton3->geometry(), QRect(336, 0, 13, 13));
    QCOMPARE(ui().Edit1->geometry(), QRect(88, 20, 169, 21));
    QCOMPARE(ui().ComboBox1->geometry(), QRect(8, 20, 73, 21));
    QCOMPARE(ui().SkinButton1->toolTip(), QStringLiteral("开始搜索"));
    QCOMPARE(ui().SkinButton2->toolTip(), QStringLiteral("最小化到任务栏"));
    QCOMPARE(ui().SkinButton3->toolTip(), QStringLiteral("关闭程序"));
    for (QWidget *button :
         {static_cast<QWidget *>(ui().SkinButton1), static_cast<QWidget *>(ui().SkinButton2),
          static_cast<QWidget *>(ui().SkinButton3)})
      QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
  }

  void childWindowsLieAboveThePaintedControls() {
    // Qt keeps sibling widgets in children() in stacking order, lowest first, so a larger index
    // means nearer the viewer.
    const QObjectList order = ui().SkinForm1->children();
    const auto at = [&](QObject *child) { return order.indexOf(child); };
    QVERIFY(at(ui().SkinImage1) < at(ui().SkinButton1));
    QVERIFY(at(ui().SkinButton1) < at(ui().SkinLabel1));
    QVERIFY(at(ui().SkinLabel1) < at(ui().SkinButton2));
    QVERIFY(at(ui().SkinButton2) < at(ui().SkinButton3));
    QVERIFY(at(ui().SkinButton3) < at(ui().Edit1));
    QVERIFY(at(ui().SkinButton3) < at(ui().ComboBox1));
  }

  void focusStartsInTheQueryBoxAndTabsToTheEngineBox() {
    form->activateWindow();
    // Activation and focus come from the window system some time after the call, hence the
    // retrying check.
    QTRY_VERIFY(ui().Edit1->hasFocus());
    QTest::keyClick(ui().Edit1, Qt::Key_Tab);
    QTRY_VERIFY(ui().ComboBox1->hasFocus());
  }

  void engineBoxListsTheElevenEnginesAndShowsBaidu() {
    QCOMPARE(ui().ComboBox1->currentText(), QStringLiteral("百度"));
    QVERIFY(ui().ComboBox1->isEditable());
    const QStringList engines{
        QStringLiteral("百度"),     QStringLiteral("google"),   QStringLiteral("WiseUut"),
        QStringLiteral("新浪"),     QStringLiteral("网易"),     QStringLiteral("搜狐"),
        QStringLiteral("中文雅虎"), QStringLiteral("雅虎全球"), QStringLiteral("天网搜索"),
        QStringLiteral("alexa"),    QStringLiteral("21CN")};
    QCOMPARE(EngineItems(), engines);
  }

  // The box lists the table's labels and the address rule compares its text
  // as code page 936 bytes: each item, encoded, is its row's name.
  void engineBoxItemsAreTheTablesNamesInCodePage936() {
    const QStringList items = EngineItems();
    // Comparing the sizes first keeps the row index below within the table.
    QCOMPARE(items.size(), qsizetype(search::SearchEngines.size()));
    for (qsizetype row = 0; row < items.size(); ++row) {
      const std::string_view name = search::SearchEngines[static_cast<std::size_t>(row)].displayName;
      // Compared as raw bytes with an explicit length, since a string_view need not end in a null
      // character.
      QCOMPARE(QByteArray::fromStdString(text::ToCp936(items[row])),
               QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    }
  }

  void emptyQueryShowsTheMessageOnlyOnce() {
    ClickSearch();
    // One click must give exactly one box. The count is also checked before boxes[0] is read.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("请输入你要查询的条件"));
    QCOMPARE(boxes[0].icon, QMessageBox::NoIcon);
    QVERIFY(launches.isEmpty());
  }

  void unknownEngineDoesNothing() {
    // A query is typed so that the click gets past the empty-query message and the engine name
    // alone decides.
    QTest::keyClicks(ui().Edit1, QStringLiteral("x"));
    ui().ComboBox1->setEditText(QStringLiteral("Baidu"));
    ClickSearch();
    QVERIFY(boxes.isEmpty());
    QVERIFY(launches.isEmpty());
  }

  void searchOpensTheAddressAndLeavesTheBarAsItWas() {
    QTest::keyClicks(ui().Edit1, QStringLiteral("a b&c"));
    // The row number serves for both the box and the table, so row 7 here is SearchEngines[7]
    // below.
    ui().ComboBox1->setCurrentIndex(7); // 雅虎全球
    ClickSearch();
    QVERIFY(boxes.isEmpty());
    QCOMPARE(launches.size(), 1);
    QCOMPARE(launches[0].program, QStringLiteral("xdg-open"));
    const auto &yahoo = search::SearchEngines[7];
    // In the query the space becomes %20 and the ampersand %26, while the letters stay. This arg()
    // call fills the two lowest-numbered markers, %1 and %2, and leaves %20 and %26 as they are,
    // because their numbers are higher and no arguments remain for them.
    QCOMPARE(
        launches[0].arguments,
        QStringList{QStringLiteral("https://%1%2a%20b%26c")
                        .arg(QString::fromLatin1(yahoo.host.data(), qsizetype(yahoo.host.size())),
                             QString::fromLatin1(yahoo.queryPrefix.data(),
                                                 qsizetype(yahoo.queryPrefix.size())))});
    // Searching must neither clear the query, nor reset the engine, nor hide the bar.
    QCOMPARE(ui().Edit1->text(), QStringLiteral("a b&c"));
    QCOMPARE(ui().ComboBox1->currentText(), QStringLiteral("雅虎全球"));
    QVERIFY(form->isVisible());
  }

  void enterInTheQueryBoxStartsNothing() {
    // With text in the box, a search started by Enter would show up as a launch.
    QTest::keyClicks(ui().Edit1, QStringLiteral("x"));
    QTest::keyClick(ui().Edit1, Qt::Key_Return);
    QTest::keyClick(ui().Edit1, Qt::Key_Enter);
    QVERIFY(boxes.isEmpty());
    QVERIFY(launches.isEmpty());
    QVERIFY(form->isVisible());
  }

  // Typed text stays as typed and matches an engine only exactly; Enter
  // adds nothing to the list.
  void enterInTheEngineBoxChangesNeitherTheListNorTheText_data() {
    // The second column says whether a search click after the typing should launch anything. The
    // match is exact, so a change of case alone is enough to find no engine.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("searches");
    QTest::newRow("a name not listed") << "Baidu" << false;
    QTest::newRow("a listed name in capitals") << "GOOGLE" << false;
    QTest::newRow("a listed name in small letters") << "21cn" << false;
    QTest::newRow("a listed name as listed") << "google" << true;
  }

  // A stock editable QComboBox appends the entered text to its list on Return, and its completer
  // ignores case, so it may turn GOOGLE into the listed google. This test demands that neither
  // happens.
  void enterInTheEngineBoxChangesNeitherTheListNorTheText() {
    QFETCH(QString, typed);
    QFETCH(bool, searches);
    QComboBox *engines = ui().ComboBox1;
    const QStringList items = EngineItems();

    // The box starts with the first engine's name in it, and typing would otherwise add to that
    // text.
    engines->lineEdit()->clear();
    QTest::keyClicks(engines->lineEdit(), typed);
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(engines->lineEdit(), Qt::Key_Return);
    QTest::keyClick(engines->lineEdit(), Qt::Key_Enter);
    QCOMPARE(engines->currentText(), typed);
    QCOMPARE(EngineItems(), items);

    QTest::keyClicks(ui().Edit1, QStringLiteral("x"));
    // The click shows which engine the typed text really stands for, beyond what the box displays.
    ClickSearch();
    QCOMPARE(launches.size(), searches ? 1 : 0);
    QCOMPARE(engines->currentText(), typed);
  }

  void engineListItemsAreThirteenPixelsHigh() {
    QComboBox *engines = ui().ComboBox1;
    engines->showPopup();
    // Row rectangles are asked for once the list is shown and its view has been laid out.
    QTRY_VERIFY(engines->view()->isVisible());
    for (int row = 0; row < engines->count(); ++row)
      QCOMPARE(engines->view()->visualRect(engines->model()->index(row, 0)).height(), 13);
    engines->hidePopup();
  }

  // The limit counts characters of the typed text, not bytes of the address: a pasted character
  // here takes eight characters once encoded, and the whole query must still reach the launcher.
  void aPasteIsCutToTheQueryLimitAndSearchedWhole() {
    const int limit = search::kMaxQueryLength;
    const QString beyond = QString(QChar(0x00C0)).repeated(limit + 1000);
    QGuiApplication::clipboard()->setText(beyond);
    ui().Edit1->setFocus();
    QTest::keyClick(ui().Edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ui().Edit1->text(), beyond.left(limit));

    // At the limit typing adds nothing; after a deletion it does.
    QTest::keyClick(ui().Edit1, Qt::Key_X);
    QCOMPARE(ui().Edit1->text().size(), limit);
    QTest::keyClick(ui().Edit1, Qt::Key_Backspace);
    QTest::keyClick(ui().Edit1, Qt::Key_X);
    // One pasted character was deleted and one x took its place, so the length is at the limit
    // again.
    QCOMPARE(ui().Edit1->text(), beyond.left(limit - 1) + QLatin1Char('x'));

    ClickSearch();
    QCOMPARE(launches.size(), 1);
    const auto &baidu = search::SearchEngines[0];
    // Bytes 81 and 86 are escaped, while 30 and 38 are the ASCII digits 0 and 8 and stand as
    // themselves, which gives %81 0 %86 8 without the spaces.
    const QString encoded = QStringLiteral("%810%868"); // U+00C0: GB18030 81 30 86 38
    QCOMPARE(launches[0].arguments,
             QStringList{QStringLiteral("https://") +
                         QString::fromLatin1(baidu.host.data(), qsizetype(baidu.host.size())) +
                         QString::fromLatin1(baidu.queryPrefix.data(),
                                             qsizetype(baidu.queryPrefix.size())) +
                         encoded.repeated(limit - 1) + QLatin1Char('x')});
  }

  void closeButtonClosesTheWindow() {
    QSignalSpy closed(form.get(), &vcl::TForm::Closed);
    // The point is the middle of the 13 x 13 button.
    QTest::mouseClick(ui().SkinButton3, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form->isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
