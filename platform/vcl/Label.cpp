#include "platform/vcl/Label.h"

#include <QEvent>
#include <QFontMetrics>

namespace vcl {

TLabel::TLabel(QWidget *parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFrameShape(QFrame::NoFrame);
  setMargin(0);
  setIndent(0);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString &caption) {
  setText(caption);
  AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
}

void TLabel::Loaded() {
  AdjustBounds();
}

void TLabel::changeEvent(QEvent *event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    AdjustBounds();
}

void TLabel::showEvent(QShowEvent *event) {
  if (sizePending_)
    SizeToText();
  QLabel::showEvent(event);
}

void TLabel::AdjustBounds() {
  sizePending_ = autoSize_;
  if (isVisible() || isWindow())
    SizeToText();
}

void TLabel::SizeToText() {
  if (!autoSize_)
    return;
  sizePending_ = false;
  const QFontMetrics metrics(font());
  // QLabel's own size hint drops trailing blanks; the caption's advance
  // keeps them.
  if (wordWrap())
    resize(width(), heightForWidth(width()));
  else
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

} // namespace vcl
