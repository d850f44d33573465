#include "platform/vcl/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <utility>

namespace vcl {
namespace {

// The picture, made once and shared by the icon's copies.
struct DeferredPicture {
  QSize size;
  std::function<QPixmap()> make;
  QPixmap made;

  const QPixmap &Get() {
    if (make) {
      const auto maker = std::exchange(make, {});
      made = maker();
    }
    return made;
  }
};

class DeferredIconEngine : public QIconEngine {
public:
  explicit DeferredIconEngine(std::shared_ptr<DeferredPicture> picture)
      : picture_(std::move(picture)) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode /*mode*/,
             QIcon::State /*state*/) override {
    painter->drawPixmap(rect, picture_->Get());
  }

  QPixmap pixmap(const QSize &size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const QPixmap &picture = picture_->Get();
    if (picture.isNull() || picture.size() == size)
      return picture;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    return {picture_->size};
  }

  QSize actualSize(const QSize &size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    return picture_->size.scaled(size, Qt::KeepAspectRatio).boundedTo(picture_->size);
  }

  QIconEngine *clone() const override { return new DeferredIconEngine(picture_); }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  bool isNull() override { return false; }

private:
  std::shared_ptr<DeferredPicture> picture_;
};

} // namespace

QIcon DeferredIcon(QSize size, std::function<QPixmap()> make) {
  auto picture = std::make_shared<DeferredPicture>();
  picture->size = size;
  picture->make = std::move(make);
  return QIcon(new DeferredIconEngine(std::move(picture)));
}

} // namespace vcl
