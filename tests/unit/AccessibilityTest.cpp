#include "tests/unit/BarWindowFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

// What a screen reader learns about the bar through Qt's accessibility
// interface, and how the keyboard moves through it.
class AccessibilityTest : public QObject, private BarWindowFixture {
  Q_OBJECT

private:
  static QAccessibleInterface *Interface(QObject *object) {
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    return interface != nullptr && interface->isValid() ? interface : nullptr;
  }

  // What holds the keyboard focus as a screen reader finds it: the window's
  // innermost focused descendant.
  QAccessibleInterface *FocusedInterface() const {
    QAccessibleInterface *focused = Interface(form.get());
    for (int depth = 0; focused != nullptr && depth < 8; ++depth) {
      QAccessibleInterface *inner = focused->focusChild();
      if (inner == nullptr || inner == focused)
        break;
      focused = inner;
    }
    return focused;
  }

  // The control of the bar that holds the keyboard focus: the focused
  // descendant, or the control of the bar around it (an editable combo box
  // has an edit box of its own inside).
  QObject *FocusedControl() const {
    QAccessibleInterface *focused = FocusedInterface();
    while (focused != nullptr && focused->parent() != nullptr &&
           focused->parent()->object() != ui().SkinForm1)
      focused = focused->parent();
    return focused != nullptr ? focused->object() : nullptr;
  }

private slots:
  void init() { QVERIFY(ShowNewBar(ShownWhen::Active)); }

  void cleanup() { CloseBar(); }

  void controlsHaveRolesAndNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("declared"); // the widget's accessibleName
    QTest::addColumn<QString>("name");     // what a screen reader reads
    QTest::newRow("search button") << "SkinButton1" << QAccessible::Button << "开始搜索"
                                   << "开始搜索";
    QTest::newRow("minimise button") << "SkinButton2" << QAccessible::Button << "最小化到任务栏"
                                     << "最小化到任务栏";
    QTest::newRow("close button") << "SkinButton3" << QAccessible::Button << "关闭程序"
                                  << "关闭程序";
    QTest::newRow("query box") << "Edit1" << QAccessible::EditableText << "搜索内容"
                               << "搜索内容";
    // On Linux Qt names a combo box by the text it shows and leaves its
    // purpose to a label's buddy relation; other platforms read the
    // declared name.
    QTest::newRow("engine box") << "ComboBox1" << QAccessible::ComboBox << "搜索引擎"
                                << "百度";
  }

  void controlsHaveRolesAndNames() {
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, declared);
    QFETCH(QString, name);
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->accessibleName(), declared);
    QAccessibleInterface *interface = Interface(widget);
    QVERIFY(interface != nullptr);
    QCOMPARE(interface->role(), role);
    QCOMPARE(interface->text(QAccessible::Name), name);
    QVERIFY(!interface->state().invisible);

    // Reachable from the window, as a screen reader walks it.
    QAccessibleInterface *up = interface;
    while (up != nullptr && up->object() != form.get())
      up = up->parent();
    QVERIFY2(up != nullptr, "the control is not in the window's accessible tree");
  }

  void engineBoxReadsTheChosenEngine() {
    QAccessibleInterface *engines = Interface(ui().ComboBox1);
    QVERIFY(engines != nullptr);
    QCOMPARE(engines->text(QAccessible::Value), QStringLiteral("百度"));
  }

  // Tabbed into, the engine box's edit field holds the focus; a screen reader
  // names it by what it is and reads the engine as its value.
  void engineBoxFocusedIsNamedByItsPurpose() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(FocusedControl(), ui().ComboBox1);
    QAccessibleInterface *focused = FocusedInterface();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->role(), QAccessible::EditableText);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("搜索引擎"));
    QCOMPARE(focused->text(QAccessible::Value), QStringLiteral("百度"));
  }

  void skinButtonPressedByTheScreenReaderActsLikeAClick() {
    QAccessibleInterface *close = Interface(ui().SkinButton3);
    if (close == nullptr)
      QFAIL("the close button has no accessible interface");
    QAccessibleActionInterface *actions = close->actionInterface();
    if (actions == nullptr)
      QFAIL("the close button offers no actions");
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!form->isVisible());
  }

  void tabMovesFromTheQueryBoxToTheEngineBoxAndBack() {
    QObject *const query = ui().Edit1;
    QObject *const engines = ui().ComboBox1;
    QTRY_COMPARE(FocusedControl(), query);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(FocusedControl(), engines);
    // The skin buttons take no focus, so the next stop is the query box again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(FocusedControl(), query);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_COMPARE(FocusedControl(), engines);
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
