/*
 * Carries text between Python objects, bytes and the registry's 16-bit units. Text exposes a str
 * or bytes argument as a view without copying where it can, and holds the objects that own those
 * bytes. widened and narrowed are inverse for any byte string, so a caller's bytes survive the
 * trip through the wide library.
 */
#include "text.h"

#include <cstdint>
#include <string>

namespace quorvel_python {

void throwWrongType(py::handle value, const char* what, const char* expected) {
  const std::string type = py::str(py::type::handle_of(value).attr("__name__"));
  throw py::type_error(std::string(what) + " must be " + expected + ", not " + type);
}

Text::Text(py::handle value, const char* what, bool noneIsEmpty)
    : held_(py::reinterpret_borrow<py::object>(value)) {
  PyObject* object = value.ptr();
  // The view stays empty, exactly as for an empty str.
  if (noneIsEmpty && value.is_none()) return;
  if (PyBytes_Check(object)) {
    bytes_ = std::string_view(PyBytes_AS_STRING(object),
                              static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
    return;
  }
  if (!PyUnicode_Check(object)) {
    throwWrongType(value, what, noneIsEmpty ? "str, bytes or None" : "str or bytes");
  }
  // An ASCII str is its own UTF-8; any other keeps a UTF-8 copy once asked for one.
  Py_ssize_t size = 0;
  // The buffer belongs to the str, which held_ keeps alive.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) {
    // Only a lone surrogate has no strict UTF-8 form.
    PyErr_Clear();
    // U+D800, for example, becomes the bytes ED A0 80. encoded_ owns them for as long as the view
    // is in use.
    encoded_ = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(object, "utf-8", "surrogatepass"));
    if (!encoded_) throw py::error_already_set();
    data = PyBytes_AS_STRING(encoded_.ptr());
    size = PyBytes_GET_SIZE(encoded_.ptr());
  }
  bytes_ = std::string_view(data, static_cast<std::size_t>(size));
}

wide::LocaleString widened(std::string_view bytes) {
  wide::LocaleString text(bytes.size(), wide::LocaleChar());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Going through signed char gives the same result whether or not plain char is signed: 0x41
    // becomes 0x0041, and 0xC3 becomes 0xFFC3.
    text[i] = static_cast<wide::LocaleChar>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(bytes[i]))));
  }
  return text;
}

py::str decoded(std::string_view bytes) {
  // Bytes that are neither UTF-8 nor encoded surrogates make this fail with UnicodeDecodeError.
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogatepass");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string narrowed(const wide::LocaleString& text) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Dropping the high byte undoes the sign extension: 0xFFC3 gives 0xC3 again.
    bytes[i] = static_cast<char>(static_cast<std::uint16_t>(text[i]) & 0xFFu);
  }
  return bytes;
}

py::str decoded(const wide::LocaleString& text) { return decoded(narrowed(text)); }

}  // namespace quorvel_python
