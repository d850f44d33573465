#include "about/BuiltInLogo.h"

#include "platform/base/Exceptions.h"
#include "platform/picture/JpegDecoder.h"
#include "platform/picture/qt/QtPicture.h"

#include <QFile>

#include <span>

// The resource is compiled into this static library; naming its initialiser
// here makes the linker keep it in every program that shows the logo.
static void InitLogoResource() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(logo);
    return true;
  }();
  static_cast<void>(registered);
}

namespace about {

QImage BuiltInLogo() {
  InitLogoResource();
  QFile file(QString::fromLatin1(kBuiltInLogoPath));
  if (!file.open(QIODevice::ReadOnly))
    throw vcl::EInvalidGraphic("The built-in logo is missing");
  const QByteArray bytes = file.readAll();
  return picture::ToImage(picture::DecodeJpeg(std::span(reinterpret_cast<const unsigned char *>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()))));
}

} // namespace about
