/*
 * Exposes a Site to Python as the class Entity. pybind11 provides the constructor, the properties,
 * request_form and table, while negotiate, serve and serve_answer are added afterwards as
 * fast-call methods that read their own arguments. Those convert the argument to bytes, call the C
 * interface without the GIL, and turn the status into an exception, None, or a result; whole
 * answers are handed to newAnswer along with the entity and the request.
 */
#include "entity.h"

#include <pybind11/stl.h>

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "answer.h"
#include "errors.h"
#include "fast_method.h"
#include "quorvel_negotiate.hpp"
#include "quorvelw400.h"
#include "site.h"
#include "text.h"

namespace quorvel_python {
namespace {

// Reads a flag argument: True or False only, as an int or a str would more likely be a mistake.
bool flagOf(py::handle value, const char* what) {
  if (!PyBool_Check(value.ptr())) throwWrongType(value, what, "bool");
  // True is a single object and bool cannot be subclassed, so comparing pointers is enough once
  // the type is checked.
  return value.ptr() == Py_True;
}

// Throws the library's MalformedHeader, std::bad_alloc, or, for what cannot come from here (a
// misuse), std::logic_error.
void throwStatus(int status, const char* message) {
  // Each path throws, and the callers rely on it: they go on as if only an answer or no answer
  // were left.
  if (status == QUORVEL_MALFORMED) throw quorvel::MalformedHeader(message);
  if (status == QUORVEL_NO_MEMORY) throw std::bad_alloc();
  throw std::logic_error(std::string("quorvel: ") + message);
}

// One negotiation through the C interface; strict, it keeps an account for the one call.
int negotiateBytes(const quorvel_entity* entity, std::string_view bytes, bool strict,
                   quorvel_answer& answer, char* message, std::size_t size) {
  // The usual path makes no account object; only strict needs one, as its flag is an argument of
  // the detailed call.
  if (!strict) return quorvel_negotiate(entity, bytes.data(), bytes.size(), &answer, message, size);
  // The custom deleter frees the account on each way out, including the early return when it could
  // not be made.
  const std::unique_ptr<quorvel_negotiation, void (*)(quorvel_negotiation*)> account(
      quorvel_negotiation_new(), &quorvel_negotiation_free);
  // `answer` is left unset here, so callers must look at the status before they read it.
  if (!account) return QUORVEL_NO_MEMORY;
  const int status = quorvel_negotiate_detailed(entity, bytes.data(), bytes.size(), QUORVEL_STRICT,
                                                account.get(), message, size);
  // Taken before the account is freed on return. The answer's strings point into the entity or the
  // registry names, so they outlive the account.
  quorvel_negotiation_answer(account.get(), &answer);
  return status;
}

// Negotiates a header (None: no header) with the GIL released; None when nothing serves it. No
// room is made for a message, which only a malformed header needs: that one is negotiated again
// for it.
py::object negotiate(py::handle self, py::handle header, bool strict) {
  const Site& site = self.cast<const Site&>();
  quorvel_answer answer;
  int status = QUORVEL_MISUSE;
  {
    // The order of these two declarations matters: locals are destroyed in reverse, so the GIL is
    // taken back before `text` goes. The same holds when throwStatus throws, so the exception
    // leaves this block with the GIL held.
    const Text text(header, "header", true);
    const py::gil_scoped_release released;
    const quorvel_entity* entity = site.entity().get();
    status = negotiateBytes(entity, text.bytes(), strict, answer, nullptr, 0);
    if (status != QUORVEL_ANSWERED && status != QUORVEL_NO_ANSWER) {
      char message[1024] = "";
      status = negotiateBytes(entity, text.bytes(), strict, answer, message, sizeof message);
      throwStatus(status, message);
    }
  }
  // Outside the block, because None and the Answer are Python objects and need the GIL.
  if (status == QUORVEL_NO_ANSWER) return py::none();
  return newAnswer(self, site, answer, header, true, strict);
}

// Serves one request with the GIL released: the status, and the answer.
int serve(const Site& site, py::handle request, quorvel_answer& answer) {
  // Declared before the GIL is released, and so destroyed after it is taken back, also when
  // throwStatus leaves by an exception.
  const Text text(request, "request");
  const py::gil_scoped_release released;
  const std::string_view bytes = text.bytes();
  const int status = quorvel_serve(site.entity().get(), bytes.data(), bytes.size(), &answer);
  // No message buffer is passed to quorvel_serve, so a fixed word stands in for the text of the
  // exception.
  if (status != QUORVEL_ANSWERED && status != QUORVEL_NO_ANSWER) throwStatus(status, "misuse");
  return status;
}

// The position of a name here is the index of its value in the array that readArguments fills: 0
// is the header, 1 is strict.
const char* const kHeaderNames[] = {"header", "strict"};
const char* const kRequestNames[] = {"request"};

PyObject* negotiateMethod(PyObject* self, PyObject* const* arguments, Py_ssize_t count,
                          PyObject* names) {
  PyObject* values[2];
  if (!readArguments({"negotiate", kHeaderNames, 2, 1}, arguments, count, names, values)) {
    return nullptr;
  }
  // A null pointer means the argument was left out. An explicit None is a real object, passes this
  // test and means a request without a header.
  if (values[0] == nullptr) {
    PyErr_SetString(PyExc_TypeError, "negotiate() missing 1 required argument: 'header'");
    return nullptr;
  }
  return guarded([&] {
    // An omitted strict counts as false without reaching flagOf. The check runs inside guarded
    // because flagOf reports a wrong type by throwing.
    return negotiate(self, values[0], values[1] != nullptr && flagOf(values[1], "strict"));
  });
}

// Entity.serve and Entity.serve_answer: the tag, or the whole Answer.
template <bool kWholeAnswer>
PyObject* serveMethod(PyObject* self, PyObject* const* arguments, Py_ssize_t count,
                      PyObject* names) {
  const char* function = kWholeAnswer ? "serve_answer" : "serve";
  PyObject* request = nullptr;
  if (!readArguments({function, kRequestNames, 1, 1}, arguments, count, names, &request)) {
    return nullptr;
  }
  if (request == nullptr) {
    PyErr_Format(PyExc_TypeError, "%s() missing 1 required argument: 'request'", function);
    return nullptr;
  }
  // The return type is spelled out because the branches return different types (none and object),
  // from which a lambda cannot deduce one.
  return guarded([&]() -> py::object {
    const Site& site = py::handle(self).cast<const Site&>();
    quorvel_answer answer;
    // Returning here keeps the lines below from reading an answer that was not given.
    if (serve(site, request, answer) == QUORVEL_NO_ANSWER) return py::none();
    // The first false marks the argument as a single request, so an account read later is made
    // with serve rather than negotiate. Plain serve skips the Answer object and returns only the
    // spelled tag.
    if (kWholeAnswer) return newAnswer(self, site, answer, request, false, false);
    return site.spelling(answer.tag);
  });
}

// The flags tell Python to call these functions with an argument array, a count and keyword names,
// whatever type the cast gives them; flags and signature must change together. In each doc string
// the first line, closed by the "--" line, becomes the signature that help() and inspect show. The
// table is static because Python keeps pointers to its entries.
PyMethodDef fastMethods[] = {
    {"negotiate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(negotiateMethod)),
     METH_FASTCALL | METH_KEYWORDS,
     "negotiate(self, header, *, strict=False)\n--\n\n"
     "Returns the Answer to an Accept-Language header value (str, bytes, or None for no\n"
     "header), or None when nothing serves it. A header that refuses every tag is ignored,\n"
     "unless strict, when it gets None. Raises MalformedHeader (a ValueError) with the\n"
     "library's message for a header that breaks the grammar."},
    {"serve", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(serveMethod<false>)),
     METH_FASTCALL | METH_KEYWORDS,
     "serve(self, request)\n--\n\n"
     "Returns the tag that serves one request tag, written as a visitor or a program would\n"
     "('EN-nz', 'en_US.UTF-8', 'SOURCE'), by the entity's rules, or None. A tag without\n"
     "registry form is answered as if there were no request."},
    {"serve_answer", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(serveMethod<true>)),
     METH_FASTCALL | METH_KEYWORDS,
     "serve_answer(self, request)\n--\n\n"
     "Returns the Answer that Entity.serve gives the tag of, or None."},
};

// The entity's normalized map from the library's normalizeLocales, keys as they come, each
// list's tags as the site spells them.
py::dict tableOf(const Site& site) {
  // The forms and preferences are copied out of Python objects into C++ strings first, so that the
  // normalization below can run without the GIL. Preferences are appended one by one, which keeps
  // their order.
  wide::LocaleSet available;
  wide::LocaleList preferences;
  for (py::handle form : site.forms()) available.insert(widened(Text(form, "form").bytes()));
  for (py::handle preference : site.preferences()) {
    preferences.push_back(widened(Text(preference, "preference").bytes()));
  }
  // Declared outside the block so that the result survives it and can be turned into Python
  // objects with the GIL held.
  wide::NormalizedLocaleMap map;
  {
    const py::gil_scoped_release released;
    map = wide::normalizeLocales(available, preferences);
  }
  py::dict table;
  for (const auto& entry : map) {
    py::list tags;
    for (const wide::LocaleString& tag : entry.second) {
      // The map holds registry forms, so each listed tag is turned back into the site's spelling:
      // de_DE is listed as de-DE if the site wrote it so. The keys stay in registry form.
      tags.append(site.spellingOfForm(narrowed(tag)));
    }
    table[decoded(entry.first)] = tags;
  }
  return table;
}

}  // namespace

// Adds the exception, the Answer type and Entity to the module. The first two come first, so that
// both exist before a method of Entity can raise the one or return the other.
void defineEntity(py::module_& module) {
  defineMalformedHeader(module);
  defineAnswer(module);

  // As the class is final, Python code cannot subclass it and add changing state to an entity that
  // threads share.
  py::class_<Site> entity(
      module, "Entity", py::is_final(),
      "The tags some content is available in, in the site's own spelling, its\n"
      "preferences and whether it has source content. Built once and immutable:\n"
      "any number of threads may use one entity at once.");
  entity
      .def(py::init([](py::handle available, py::handle prefer, py::handle source) {
             // The arguments arrive as plain handles, which pybind11 passes on without checking
             // their type, so tagsOf and flagOf do the checks and can name the argument at fault.
             // pybind11 takes ownership of the new Site.
             return new Site(tagsOf(available, "available"), tagsOf(prefer, "prefer"),
                             flagOf(source, "source"));
           }),
           py::arg("available"), py::arg("prefer") = py::tuple(), py::kw_only(),
           py::arg("source") = false,
           "Builds an entity. Available tags are taken in the site's spelling (de-DE, de_DE and\n"
           "DE-de mean the locale de_DE, and answers name the tag as given); a tag the registry\n"
           "does not hold (es-419, tlh) is the site's own. Preferences are read as requests are,\n"
           "and those without a form are skipped. Raises ValueError for two tags that mean the\n"
           "same locale or an empty tag, TypeError for a wrong type.")
      .def(
          "request_form",
          [](const Site& site, py::handle tag) -> std::optional<py::str> {
            // A C++ string carries the result out of the block without the GIL; the Python string
            // is made from it only after the GIL is back.
            std::optional<std::string> form;
            {
              const Text text(tag, "tag");
              const py::gil_scoped_release released;
              form = site.entity().requestForm(text.bytes());
            }
            if (!form) return std::nullopt;
            return decoded(*form);
          },
          py::arg("tag"),
          "Returns the form the entity takes a request or preference in (its registry form,\n"
          "'SOURCE', or the site's own tag it names), or None when it has none.")
      .def("table", &tableOf,
           "Returns the entity's normalized map, from the library's normalizeLocales on its\n"
           "tags' forms and its preferences: DEFAULT, language and locale keys in registry form,\n"
           "each with its list of tags as the site spells them. Empty when the entity has no\n"
           "default.")
      .def_property_readonly(
          "available", [](const Site& site) { return site.available(); },
          "The available tags as the site spells them ('SOURCE' among them for source\n"
          "content), in the entity's order.")
      .def_property_readonly(
          "forms", [](const Site& site) { return site.forms(); },
          "The form each available tag is matched on, in the same order.")
      .def_property_readonly(
          "preferences", [](const Site& site) { return site.preferences(); },
          "The preferences in use, in the form they are used in.")
      .def_property_readonly(
          "has_source", [](const Site& site) { return site.entity().hasSource(); },
          "Whether the entity has source content.")
      .def("__repr__", [](const Site& site) {
        // Laid out like the constructor call, but prefer lists the forms in use: a preference may
        // look different from what was passed, and one without a form is missing.
        return py::str("Entity({!r}, prefer={!r}, source={!r})")
            .format(py::list(site.available()), py::list(site.preferences()),
                    site.entity().hasSource());
      });

  // Iterates by reference, because addMethod gets the address of the entry: a loop copy would be
  // gone while Python still points at it.
  for (PyMethodDef& method : fastMethods) addMethod(entity, &method);
}

}  // namespace quorvel_python
