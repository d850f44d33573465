#include "about/BitmapMemory.h"

#include "about/BitmapFile.h"

#include <algorithm>
#include <utility>

namespace about {

QImage BitmapMemory::Load(const QString &fileName) {
  QByteArray bytes = files_.Read(fileName);
  const auto known = std::find_if(decoded_.begin(), decoded_.end(),
                                  [&](const Decoded &entry) { return entry.fileName == fileName; });
  if (known != decoded_.end() && known->bytes == bytes) {
    std::rotate(known, known + 1, decoded_.end());
    return decoded_.back().picture;
  }
  ++decodes_;
  QImage picture = DecodeBitmap(bytes);
  if (known != decoded_.end())
    decoded_.erase(known);
  else if (decoded_.size() >= names_ && !decoded_.empty())
    decoded_.erase(decoded_.begin());
  if (names_ > 0)
    decoded_.push_back({fileName, std::move(bytes), picture});
  return picture;
}

} // namespace about
