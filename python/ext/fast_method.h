// Methods written against Python's C API (METH_FASTCALL | METH_KEYWORDS), for the calls made
// once a request: pybind11's dispatch of their arguments costs as much as the library's work.
#ifndef QUORVEL_PYTHON_FAST_METHOD_H
#define QUORVEL_PYTHON_FAST_METHOD_H

#include <pybind11/pybind11.h>

#include <cstddef>

namespace quorvel_python {

namespace py = pybind11;

// What a method takes: its name, its parameters' names, how many of them (the first ones) may
// be given by place; the others are keyword-only.
struct Parameters {
  const char* function;
  const char* const* names;
  std::size_t count;
  std::size_t positional;
};

// Reads a call's arguments into `values`, one for each parameter (NULL when not given), and
// returns true; false with the TypeError Python gives for a call that does not fit.
bool readArguments(const Parameters& parameters, PyObject* const* arguments, Py_ssize_t count,
                   PyObject* names, PyObject** values);

// Adds a method to a pybind11 class.
void addMethod(py::handle type, PyMethodDef* method);

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_FAST_METHOD_H
