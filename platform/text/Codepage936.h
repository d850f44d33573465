#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>
#include <string>
#include <string_view>

// Conversion between Qt's Unicode text and code page 936 bytes, the form in
// which the program compares engine names, builds addresses and fills the
// tray record. Nothing is ever dropped: a character that code page 936
// cannot hold takes its GB18030 form, the superset standard of the code page.
namespace text {

class DecodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string ToCp936(QStringView unicode);

// Throws DecodeError for bytes that are neither code page 936 nor GB18030.
QString FromCp936(std::string_view bytes);

} // namespace text
