// The quorvel module: the registry's answers from libquorvel-4-0's wide family, and
// Accept-Language negotiation from libquorvel-negotiate. Every decision is made on the C++
// side; this module converts what crosses and releases the GIL while the libraries work.
#include <pybind11/pybind11.h>

#include "entity.h"
#include "quorvel_negotiate.h"
#include "registry.h"

PYBIND11_MODULE(_quorvel, module) {
  module.doc() =
      "Locale and language tags from the quorvel registry, and Accept-Language negotiation.";
  module.attr("__version__") = quorvel_negotiate_version();
  quorvel_python::defineRegistry(module);
  quorvel_python::defineEntity(module);
}
