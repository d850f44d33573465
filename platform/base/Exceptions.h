#pragma once

#include <stdexcept>
#include <string>

// Exceptions raised by the platform layer. Messages are UTF-8 and are shown
// as they are by the application's exception report.
namespace vcl {

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened: "Cannot open file "<absolute name>". <reason>"
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};

// A file that was read but holds no valid picture.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

} // namespace vcl
