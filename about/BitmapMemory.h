#pragma once

#include "about/HeldBitmapFiles.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <vector>

namespace about {

// LoadBitmapFile for a file that is loaded again and again: every Load still
// reads the file whole and fails exactly as LoadBitmapFile does, but when the
// bytes are those it last decoded for that name, it gives back the picture
// decoded then instead of decoding the same bytes again. It remembers the
// last `names` file names it loaded, and keeps those files open between
// loads (HeldBitmapFiles).
class BitmapMemory {
public:
  explicit BitmapMemory(std::size_t names = 2) : names_(names), files_(names) {}

  QImage Load(const QString &fileName);

  // How many Loads decoded their file (the others were remembered).
  std::size_t Decodes() const { return decodes_; }

private:
  struct Decoded {
    QString fileName;
    QByteArray bytes;
    QImage picture;
  };

  std::size_t names_;
  HeldBitmapFiles files_;
  std::size_t decodes_ = 0;
  std::vector<Decoded> decoded_; // most recently loaded last
};

} // namespace about
