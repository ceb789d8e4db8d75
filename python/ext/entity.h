// Entity and Answer: the negotiation library's entity, built once from Python's lists and kept
// on the C++ side; each call converts only its request.
#ifndef QUORVEL_PYTHON_ENTITY_H
#define QUORVEL_PYTHON_ENTITY_H

#include <pybind11/pybind11.h>

namespace quorvel_python {

// Adds Entity, Answer and MalformedHeader to the module.
void defineEntity(pybind11::module_& module);

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_ENTITY_H
