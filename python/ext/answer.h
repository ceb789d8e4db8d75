// quorvel.Answer, one made for every negotiation. It is a type of Python's C API rather than a
// pybind11 class: making one costs an allocation and nothing else (a pybind11 instance is also
// registered with pybind11 and unregistered when it goes), which is half of what a negotiation
// costs from Python.
#ifndef QUORVEL_PYTHON_ANSWER_H
#define QUORVEL_PYTHON_ANSWER_H

#include <pybind11/pybind11.h>

#include "quorvel_negotiate.hpp"
#include "site.h"

namespace quorvel_python {

// Makes the type and adds it to the module as Answer.
void defineAnswer(py::module_& module);

// Returns a new Answer that keeps `site`, the Entity whose tags `answer` points into, and the
// header or request it was asked (`header`, `strict`), to tell its account when that is read.
py::object newAnswer(py::handle site, const Site& core, const quorvel_answer& answer,
                     py::handle request, bool header, bool strict);

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_ANSWER_H
