// The registry's questions about single tags, from the library's wide family.
#ifndef QUORVEL_PYTHON_REGISTRY_H
#define QUORVEL_PYTHON_REGISTRY_H

#include <pybind11/pybind11.h>

namespace quorvel_python {

// Adds canonicalize, is_known_locale, ..., _registry_languages to the module.
void defineRegistry(pybind11::module_& module);

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_REGISTRY_H
