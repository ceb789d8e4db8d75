/*
 * Matches a fast call's arguments to a method's parameter table, and puts C API methods on a
 * pybind11 type. The caller passes one array, positional values first and keyword values after
 * them, with the keywords' names in a separate tuple.
 */
#include "fast_method.h"

namespace quorvel_python {

bool readArguments(const Parameters& parameters, PyObject* const* arguments, Py_ssize_t count,
                   PyObject* names, PyObject** values) {
  const auto given = static_cast<std::size_t>(PyVectorcall_NARGS(count));
  if (given > parameters.positional) {
    PyErr_Format(PyExc_TypeError, "%s() takes %zu positional argument%s but %zu were given",
                 parameters.function, parameters.positional, parameters.positional == 1 ? "" : "s",
                 given);
    return false;
  }
  // Every slot is set before keywords are read, so a filled slot found later means a duplicate.
  // The pointers are borrowed from the caller.
  for (std::size_t i = 0; i < parameters.count; ++i) values[i] = i < given ? arguments[i] : nullptr;
  const Py_ssize_t keywords = names == nullptr ? 0 : PyTuple_GET_SIZE(names);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(names, k);
    std::size_t i = 0;
    while (i < parameters.count && PyUnicode_CompareWithASCIIString(name, parameters.names[i])) ++i;
    if (i == parameters.count) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'",
                   parameters.function, name);
      return false;
    }
    if (values[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'",
                   parameters.function, parameters.names[i]);
      return false;
    }
    // With one positional value and two keywords, the keywords' values are arguments[1] and
    // arguments[2].
    values[i] = arguments[given + static_cast<std::size_t>(k)];
  }
  return true;
}

void addMethod(py::handle type, PyMethodDef* method) {
  // The descriptor keeps this pointer, so the PyMethodDef has to outlive the type.
  PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type.ptr()), method);
  if (descriptor == nullptr) throw py::error_already_set();
  type.attr(method->ml_name) = py::reinterpret_steal<py::object>(descriptor);
}

}  // namespace quorvel_python
