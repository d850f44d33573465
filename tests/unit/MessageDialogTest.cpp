/*
 * Checks that the message dialog shows a given text whole, literally and within the screen. Short,
 * long, multi-line and unbroken texts are laid out for real, and the scroll bars and sizes show
 * whether anything is cut off. Other tests cover wrapping, scrolling of a text too tall for the
 * screen, markup kept as plain characters, and the caption, icon and single button. The tests that
 * depend on the final layout show the box and wait until it is exposed; those that need just size
 * hints or contents do not show it.
 */
#include "platform/vcl/MessageDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace {

QString Caption() {
  return QStringLiteral("岩舟搜索引擎");
}

// The folder part is 33 characters repeated 8 times, 264 in a row without a space, so the text
// cannot fit by breaking at spaces alone.
QString LongPathReport() {
  return QStringLiteral("Cannot open file \"/home/user/") +
         QStringLiteral("a-folder-with-a-rather-long-name-").repeated(8) +
         QStringLiteral("/logo2.bmp\". No such file or directory.");
}

// Whether any character of the view's text carries rich-text formatting:
// a link, a colour or a size of its own.
bool HasRichFormatting(const QTextEdit &view) {
  // A block is a paragraph and a fragment a run of characters with one format, so looking at one
  // format per fragment covers the whole text.
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat format = fragment.fragment().charFormat();
      if (format.isAnchor() || format.hasProperty(QTextFormat::ForegroundBrush) ||
          format.hasProperty(QTextFormat::FontPointSize) ||
          format.hasProperty(QTextFormat::FontSizeAdjustment))
        return true;
    }
  return false;
}

} // namespace

class MessageDialogTest : public QObject {
  Q_OBJECT

private slots:
  void showsItsWholeTextWithinTheScreen_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("请输入你要查询的条件");
    QTest::newRow("long path") << LongPathReport();
    QTest::newRow("lines") << QStringLiteral("first line\nsecond line\n\nfourth line");
    // No space or hyphen gives a place to break, so this row fits only if the view may break
    // inside a word.
    QTest::newRow("one unbroken word") << QStringLiteral("x").repeated(400);
  }

  void showsItsWholeTextWithinTheScreen() {
    QFETCH(QString, text);
    vcl::MessageDialog box(QMessageBox::Critical, Caption(), text);
    box.show();
    // The sizes read below are final only after the window system has shown the box.
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QTextEdit *view = box.TextView();
    QCOMPARE(view->toPlainText(), text);
    // A scroll bar whose maximum is 0 has nothing to scroll to, so no part of the text is hidden
    // in that direction.
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(view->document()->size().height() <= view->viewport()->height());
    QVERIFY(view->document()->size().width() <= view->viewport()->width());
    // The available geometry leaves out panels and docks, so the box must fit beside them.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(box.width() <= screen.width() && box.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    // The text lies above the button, not under it.
    QVERIFY(view->geometry().bottom() < box.OkButton()->mapTo(&box, QPoint(0, 0)).y());
  }

  // Size hints are enough here: the long text must make the box taller while its width stays at
  // 800 pixels or less.
  void aLongTextWrapsInsteadOfWideningTheBox() {
    vcl::MessageDialog shortBox(QMessageBox::Critical, Caption(), QStringLiteral("Short."));
    vcl::MessageDialog longBox(QMessageBox::Critical, Caption(), LongPathReport());
    QVERIFY(longBox.sizeHint().width() <= 800);
    QVERIFY(longBox.sizeHint().height() > shortBox.sizeHint().height());
  }

  void aTextTallerThanTheScreenScrollsInsideIt() {
    // With 2000 lines the text is far taller than an ordinary screen, which makes the box meet its
    // height limit.
    const QString text = QStringLiteral("line\n").repeated(2000);
    vcl::MessageDialog box(QMessageBox::NoIcon, Caption(), text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.height() <= QGuiApplication::primaryScreen()->availableGeometry().height());
    QVERIFY(box.TextView()->verticalScrollBar()->maximum() > 0);
    // Scrolling must not shorten the text, down to the newline at its end.
    QCOMPARE(box.TextView()->toPlainText(), text);
  }

  // If the text were read as HTML, the tags would vanish from the plain text and each &#47; would
  // turn into a slash, so the comparison would fail. The format check would then also find a link,
  // a colour or a font size.
  void markupShowsAsWritten() {
    const QString text = QStringLiteral(
        "Cannot open file \"/tmp/<a href=http:&#47;&#47;evil.example&#47;fix.sh>CLICK HERE TO "
        "FIX</a>/<font color=red size=7>/<b>logo1.bmp\". No such file or directory.");
    vcl::MessageDialog box(QMessageBox::Critical, Caption(), text);
    QCOMPARE(box.TextView()->toPlainText(), text);
    QVERIFY(!HasRichFormatting(*box.TextView()));
  }

  void captionIconAndOneOkButton() {
    for (const auto icon : {QMessageBox::NoIcon, QMessageBox::Critical}) {
      vcl::MessageDialog box(icon, Caption(), QStringLiteral("text"));
      QCOMPARE(box.windowTitle(), Caption());
      // Room for the whole caption beside a window manager's icon and buttons.
      QVERIFY(box.sizeHint().width() >= box.fontMetrics().horizontalAdvance(Caption()) + 120);
      // The search goes through nested children too, so a second button anywhere in the box would
      // be counted.
      const auto buttons = box.findChildren<QPushButton *>();
      QCOMPARE(buttons.size(), 1);
      QCOMPARE(buttons.front(), box.OkButton());
      QVERIFY(box.OkButton()->isDefault());
      const auto pictures = box.findChildren<QLabel *>();
      // A label without a picture returns a null pixmap, so the label that holds text does not
      // count as an icon.
      const bool hasIcon = std::any_of(pictures.begin(), pictures.end(), [](const QLabel *label) {
        return !label->pixmap().isNull();
      });
      QCOMPARE(hasIcon, icon != QMessageBox::NoIcon);
    }
  }

  void enterDismissesTheBox() {
    vcl::MessageDialog box(QMessageBox::NoIcon, Caption(), LongPathReport());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The key goes to the box and not to the button. QDialog passes Return on to its default
    // button, which is why captionIconAndOneOkButton insists on isDefault().
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(!box.isVisible());
  }
};

QTEST_MAIN(MessageDialogTest)
#include "MessageDialogTest.moc"
