// How Python text reaches the libraries. Both take bytes: the negotiation library reads them as
// they are, the registry's wide family takes one 16-bit unit for each byte, widened as the
// narrow family widens it (sign extension). A str crosses as its UTF-8 bytes (a lone surrogate
// as its three-byte form, so that every str has an image) and a bytes object as it is; so a
// str is answered as the C++ side answers its UTF-8 bytes, and a character above U+007F never
// becomes an ASCII letter, and so never another registered tag.
#ifndef QUORVEL_PYTHON_TEXT_H
#define QUORVEL_PYTHON_TEXT_H

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "quorvelw400.h"

namespace quorvel_python {

namespace py = pybind11;
namespace wide = quorvelw400;

// The bytes of a str or bytes argument. Holds what it points into; build it with the GIL held,
// read it without.
class Text {
 public:
  // Throws py::type_error naming `what` when `value` is neither str nor bytes (nor None, with
  // `noneIsEmpty`, which reads None as the empty text).
  Text(py::handle value, const char* what, bool noneIsEmpty = false);

  std::string_view bytes() const { return bytes_; }

 private:
  py::object held_;     // the argument, whose bytes these are
  py::object encoded_;  // the UTF-8 copy of a str that does not keep one itself
  std::string_view bytes_;
};

// Raises the TypeError of an argument of the wrong type: "WHAT must be EXPECTED, not TYPE".
[[noreturn]] void throwWrongType(py::handle value, const char* what, const char* expected);

// The bytes of a wide result: each unit narrowed to its low byte, as the narrow family does.
std::string narrowed(const wide::LocaleString& text);

// The wide text of bytes, each widened by sign extension.
wide::LocaleString widened(std::string_view bytes);

// The str whose UTF-8 bytes (lone surrogates in their three-byte form) these are.
py::str decoded(std::string_view bytes);

// The str of a wide result: narrowed, then decoded. Registry tags are ASCII; any other text in a
// result is a caller's, widened here, so this gives it back as it came.
py::str decoded(const wide::LocaleString& text);

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_TEXT_H
