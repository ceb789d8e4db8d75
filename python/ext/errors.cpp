/*
 * Turns C++ exceptions into Python errors by two routes that share one exception type, held in a
 * file-level pointer. Calls dispatched by pybind11 reach a registered translator; functions on the
 * C API reach setPythonError. The type has to be defined before either route meets a
 * MalformedHeader.
 */
#include "errors.h"

#include <new>
#include <stdexcept>
#include <string>

#include "quorvel_negotiate.hpp"

namespace quorvel_python {
namespace {

PyObject* malformedHeader = nullptr;

}  // namespace

void defineMalformedHeader(py::module_& module) {
  // Kept for as long as the process runs, as the module keeps it.
  const std::string name = std::string(PyModule_GetName(module.ptr())) + ".MalformedHeader";
  malformedHeader = PyErr_NewExceptionWithDoc(
      name.c_str(),
      "An Accept-Language header that breaks the grammar; the message names the element.",
      PyExc_ValueError, nullptr);
  if (malformedHeader == nullptr) throw py::error_already_set();
  // add_object takes a reference of its own, so the one from creation stays with the static
  // pointer.
  module.add_object("MalformedHeader", malformedHeader);
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // An exception of another type leaves the lambda here, and pybind11 tries its other
      // translators.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const quorvel::MalformedHeader& error) {
      PyErr_SetString(malformedHeader, error.what());
    }
  });
}

void setPythonError() {
  try {
    // Rethrown so that the clauses below sort it by type; std::exception stays below bad_alloc and
    // invalid_argument, which derive from it.
    throw;
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const quorvel::MalformedHeader& error) {
    PyErr_SetString(malformedHeader, error.what());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::invalid_argument& error) {
    PyErr_SetString(PyExc_ValueError, error.what());
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "quorvel: an unknown C++ exception");
  }
}

}  // namespace quorvel_python
