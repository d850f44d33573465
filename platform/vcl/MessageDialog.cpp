#include "platform/vcl/MessageDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QtMath>

#include <memory>

namespace vcl {
namespace {

// The widest a line of text grows before it wraps, and the least room kept
// around the box on the screen.
constexpr int kMaxTextWidth = 560;
constexpr int kScreenMargin = 48;
// What a window manager puts beside a caption: the window's icon and up to
// four buttons.
constexpr int kCaptionButtonsRoom = 136;

QPixmap IconPixmap(QMessageBox::Icon icon, const QStyle *style) {
  QStyle::StandardPixmap standard = QStyle::SP_MessageBoxInformation;
  switch (icon) {
  case QMessageBox::NoIcon:
    return {};
  case QMessageBox::Information:
    standard = QStyle::SP_MessageBoxInformation;
    break;
  case QMessageBox::Warning:
    standard = QStyle::SP_MessageBoxWarning;
    break;
  case QMessageBox::Critical:
    standard = QStyle::SP_MessageBoxCritical;
    break;
  case QMessageBox::Question:
    standard = QStyle::SP_MessageBoxQuestion;
    break;
  }
  const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
  return style->standardIcon(standard).pixmap(size, size);
}

} // namespace

MessageDialog::MessageDialog(QMessageBox::Icon icon, const QString &caption, const QString &text,
                             QWidget *parent)
    : QDialog(parent), text_(new QTextEdit(this)) {
  setWindowTitle(caption);
  auto *layout = new QGridLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setHorizontalSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);

  const QPixmap pixmap = IconPixmap(icon, style());
  if (!pixmap.isNull()) {
    icon_ = new QLabel(this);
    icon_->setPixmap(pixmap);
    layout->addWidget(icon_, 0, 0, Qt::AlignTop);
  }

  text_->setPlainText(text);
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setFocusPolicy(Qt::NoFocus); // Enter and Esc belong to the button
  text_->setFrameShape(QFrame::NoFrame);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->document()->setDocumentMargin(0);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  text_->setPalette(palette);
  layout->addWidget(text_, 0, 1);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons));
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  ok_->setFocus();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons, 1, 0, 1, 2);

  FitTextToScreen();
}

// Gives the text view the size of its text: as wide as its longest line up
// to kMaxTextWidth (and never so narrow that the caption is cut), as tall as
// the wrapped text, within the screen's free area.
void MessageDialog::FitTextToScreen() {
  const QScreen *screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int iconWidth = icon_ != nullptr ? icon_->sizeHint().width() + 24 : 0;
  const int chrome = 2 * kScreenMargin + 48; // the layout's margins around the text
  const int widest = qMax(120, qMin(kMaxTextWidth, available.width() - chrome - iconWidth));
  // Wide enough for the caption beside the window manager's icon and buttons.
  const QMargins margins = layout()->contentsMargins();
  const int captionRoom = fontMetrics().horizontalAdvance(windowTitle()) + kCaptionButtonsRoom -
                          margins.left() - margins.right() - iconWidth;
  const int narrowest =
      qMin(widest, qMax(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12, captionRoom));

  int longestLine = 0;
  for (const QString &line : text_->toPlainText().split(QLatin1Char('\n')))
    longestLine = qMax(longestLine, text_->fontMetrics().horizontalAdvance(line) + 1);
  const int width = qBound(narrowest, longestLine, widest);
  // Measured on a copy: the view lays out its own document to its current
  // width.
  const std::unique_ptr<QTextDocument> measure(text_->document()->clone());
  measure->setDefaultFont(text_->font());
  measure->setTextWidth(width);
  const int textHeight = qCeil(measure->size().height());

  const int buttonsHeight = ok_->sizeHint().height() + 48;
  const int tallest = qMax(fontMetrics().height(), available.height() - chrome - buttonsHeight);
  if (textHeight <= tallest) {
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setFixedSize(width, textHeight);
  } else {
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFixedSize(width + text_->verticalScrollBar()->sizeHint().width(), tallest);
  }
}

void MessageDialog::CentreOn(QRect area) {
  centreOn_ = area;
  Centre();
}

void MessageDialog::Centre() {
  QRect frame = frameGeometry();
  centredFrame_ = frame.size();
  frame.moveCenter(centreOn_.center());
  move(frame.topLeft());
}

// A window manager's frame arrives as a move of the box inside it.
void MessageDialog::moveEvent(QMoveEvent *event) {
  QDialog::moveEvent(event);
  if (centreOn_.isValid() && frameGeometry().size() != centredFrame_)
    Centre();
}

} // namespace vcl
