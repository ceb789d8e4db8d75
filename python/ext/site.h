// The entity behind quorvel.Entity: the negotiation library's entity, built once, with the
// Python texts of its tags, so that answers hand out the caller's own str objects.
#ifndef QUORVEL_PYTHON_SITE_H
#define QUORVEL_PYTHON_SITE_H

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quorvel_negotiate.hpp"

namespace quorvel_python {

namespace py = pybind11;

// Returns the tags of an Entity argument: an iterable of str other than a str itself, each tag
// without a NUL (the negotiation library takes its tags as C strings, and a NUL would cut one
// short into another tag). Throws py::type_error and py::value_error naming `what`.
std::vector<std::string> tagsOf(py::handle tags, const char* what);

class Site {
 public:
  // Builds the entity (with the GIL released: the first one of a process walks the registry).
  // Throws std::invalid_argument with the library's message.
  Site(const std::vector<std::string>& available, const std::vector<std::string>& preferences,
       bool source);

  const quorvel::Entity& entity() const { return entity_; }
  const py::tuple& available() const { return available_; }
  const py::tuple& forms() const { return forms_; }
  const py::tuple& preferences() const { return preferences_; }

  // The caller's str for a tag the library handed out (it points into the entity).
  py::str spelling(std::string_view tag) const;
  // The caller's str for the available tag matched on this form, or the form itself.
  py::str spellingOfForm(const std::string& form) const;

 private:
  quorvel::Entity entity_;
  std::unordered_map<const char*, py::str> spellings_;
  std::unordered_map<std::string, py::str> spellingsByForm_;
  py::tuple available_;
  py::tuple forms_;
  py::tuple preferences_;
};

}  // namespace quorvel_python

#endif  // QUORVEL_PYTHON_SITE_H
