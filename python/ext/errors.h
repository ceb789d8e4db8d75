// C++ exceptions into Python errors, for the functions written against Python's C API (which
// pybind11's dispatch, doing this itself, does not run).
#ifndef QUORVEL_PYTHON_ERRORS_H
#define QUORVEL_PYTHON_ERRORS_H

#include <pybind11/pybind11.h>

namespace quorvel_python {

namespace py = pybind11;

// Makes quorvel.MalformedHeader, a ValueError, and adds it to the module.
void defineMalformedHeader(py::module_& module);

// Sets the Python error of the C++ exception being handled: call it in a catch block.
void setPythonError();

// Returns what `run` returns as a new reference, or NULL with the Python error set.
template <typename Run>
PyObject* guarded(Run run) {
  try {
    return run().release().ptr();
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_ERRORS_H
