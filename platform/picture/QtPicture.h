#pragma once

#include "platform/picture/Picture.h"

#include <QImage>

namespace picture {

// The decoded picture as Qt shows it: Format_ARGB32 when it has alpha,
// Format_RGB32 otherwise.
QImage ToImage(const Picture &picture);

} // namespace picture
