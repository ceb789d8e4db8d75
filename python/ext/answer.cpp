/*
 * Implements the Python Answer type directly on the C API. newAnswer stores a finished decision
 * together with references to the entity and the request, and most getters merely convert a stored
 * field when it is read. The explanation, refused and ranges properties share a lazy step instead,
 * which negotiates a second time from the stored request. defineAnswer must have run before
 * newAnswer, because it sets the type pointer that newAnswer allocates with.
 */
#include "answer.h"

#include <string>
#include <vector>

#include "errors.h"
#include "text.h"

namespace quorvel_python {
namespace {

// The object header comes first, so a PyObject pointer and an AnswerObject pointer can be cast to
// each other. No constructor or destructor runs for this struct: newAnswer assigns each field and
// deallocate drops the references by hand, so a new field has to be handled in both and must not
// need a destructor.
struct AnswerObject {
  PyObject ob_base;  // what PyObject_HEAD declares
  PyObject* site;    // the Entity, which owns `core`
  const Site* core;
  PyObject* request;      // the header or request as given
  quorvel_answer answer;  // its strings point into the entity or the registry names
  // True when `request` is a header, which makeAccount negotiates with `strict`; false for a
  // single request, which it serves without looking at `strict`.
  bool header;
  bool strict;
  // The account, made when first read: NULL until then.
  PyObject* explanation;
  PyObject* refused;
  PyObject* ranges;
};

// Null until defineAnswer sets it; newAnswer allocates with it unchecked.
PyTypeObject* answerType = nullptr;

py::object textOrNone(std::string_view text) {
  return text.empty() ? py::object(py::none()) : py::object(decoded(text));
}

py::object ruleText(quorvel::Rule rule) {
  return rule == quorvel::Rule::kNone ? py::object(py::none())
                                      : py::object(py::str(std::string(quorvel::ruleName(rule))));
}

// Places count from 1, so 0 is free to mean that no range or preference decided.
py::object countOrNone(std::size_t count) {
  return count == 0 ? py::object(py::none()) : py::object(py::int_(count));
}

// Negotiates again, keeping the account this time: the entity is immutable, so it decides as
// before.
void makeAccount(AnswerObject* self) {
  // Made and destroyed with the GIL held, as it stands outside the block that releases it. The
  // negotiation is declared outside too, so the views taken from it are read while it still
  // exists.
  const Text text(self->request, "request", true);
  quorvel::Negotiation negotiation;
  std::string explanation;
  std::vector<std::string_view> refused;
  std::vector<quorvel::Range> ranges;
  {
    // Only C++ values are touched in this block; the Python lists are built after it, once the GIL
    // is held again.
    const py::gil_scoped_release released;
    if (self->header) {
      negotiation.negotiate(self->core->entity(), text.bytes(), self->strict);
    } else {
      negotiation.serve(self->core->entity(), text.bytes());
    }
    explanation = negotiation.explanation();
    refused = negotiation.refused();
    ranges = negotiation.ranges();
  }
  py::list tags;
  for (std::string_view tag : refused) tags.append(self->core->spelling(tag));
  py::list taken;
  for (const quorvel::Range& range : ranges) {
    // A range without a form gets None in the third place, so each tuple has three items.
    taken.append(py::make_tuple(decoded(range.text), range.weight,
                                range.form ? py::object(decoded(*range.form)) : py::none()));
  }
  // Another thread may have made it while this one worked without the GIL; the first one made
  // stays, as a caller may hold what it handed out.
  if (self->explanation != nullptr) return;
  self->explanation = decoded(explanation).release().ptr();
  self->refused = py::tuple(tags).release().ptr();
  self->ranges = py::tuple(taken).release().ptr();
}

// A PyGetSetDef entry takes a plain function pointer, so the member to read is a template argument
// rather than captured state.
template <PyObject* AnswerObject::*Member>
PyObject* accountPart(PyObject* object, void*) {
  auto* self = reinterpret_cast<AnswerObject*>(object);
  return guarded([self] {
    if (self->explanation == nullptr) makeAccount(self);
    // Borrowing takes a reference of its own, so the caller gets a counted object while this
    // Answer keeps the one it stores.
    return py::reinterpret_borrow<py::object>(self->*Member);
  });
}

py::object tagOf(const AnswerObject& a) { return a.core->spelling(a.answer.tag); }
py::object formOf(const AnswerObject& a) { return decoded(a.answer.form); }
py::object ruleOf(const AnswerObject& a) {
  return ruleText(static_cast<quorvel::Rule>(a.answer.rule));
}
py::object withinOf(const AnswerObject& a) {
  return ruleText(static_cast<quorvel::Rule>(a.answer.within));
}
py::object rangeOf(const AnswerObject& a) { return countOrNone(a.answer.range); }
py::object preferenceOf(const AnswerObject& a) { return countOrNone(a.answer.preference); }
py::object languageOf(const AnswerObject& a) {
  // A string_view must not be built from a null pointer, so null becomes the empty text, which
  // textOrNone turns into None.
  return textOrNone(a.answer.language == nullptr ? "" : a.answer.language);
}

// As with accountPart, the reader is a template argument so that each property gets its own plain
// function; the readers themselves can then throw, as they run through guarded.
template <py::object (*Read)(const AnswerObject&)>
PyObject* getter(PyObject* object, void*) {
  const AnswerObject* self = reinterpret_cast<AnswerObject*>(object);
  return guarded([self] { return Read(*self); });
}

PyObject* representation(PyObject* object) {
  const AnswerObject* self = reinterpret_cast<AnswerObject*>(object);
  // The !r conversions let Python quote and escape the tag, and show a missing rule as None
  // without quotes.
  return guarded([self] {
    return py::object(py::str("Answer(tag={!r}, rule={!r})")
                          .format(self->core->spelling(self->answer.tag),
                                  ruleText(static_cast<quorvel::Rule>(self->answer.rule))));
  });
}

void deallocate(PyObject* object) {
  auto* self = reinterpret_cast<AnswerObject*>(object);
  // Read before the object is freed, because the type pointer lives in the object's own memory.
  PyTypeObject* type = Py_TYPE(object);
  // This may drop the last reference to the entity, after which `core` and the strings in `answer`
  // may dangle; nothing below reads them. The X forms accept the account fields that were never
  // made and are still NULL.
  Py_XDECREF(self->site);
  Py_XDECREF(self->request);
  Py_XDECREF(self->explanation);
  Py_XDECREF(self->refused);
  Py_XDECREF(self->ranges);
  PyObject_Free(object);
  // An instance of a heap type holds a reference to its type, given back here once nothing needs
  // the type any more.
  Py_DECREF(type);
}

// Without this slot the type would inherit object's __new__, and Python code could make an Answer
// whose `core` is null, which the getters dereference.
PyObject* refuseConstruction(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError,
                  "Answer objects are made by Entity.negotiate and Entity.serve_answer");
  return nullptr;
}

// Documented as pybind11 documents its properties, so that help() reads alike.
PyGetSetDef properties[] = {
    {"tag", getter<tagOf>, nullptr,
     "The serving tag as the site spells it ('SOURCE' for the source content).", nullptr},
    {"form", getter<formOf>, nullptr,
     "The serving tag's registry form ('de_DE' for 'de-DE'), 'SOURCE', or the tag itself\n"
     "when the registry does not hold it.",
     nullptr},
    {"rule", getter<ruleOf>, nullptr,
     "Whose choice decided: 'exact', 'language', 'preference', 'wildcard', 'source',\n"
     "'dominance' or 'header-ignored'.",
     nullptr},
    {"within", getter<withinOf>, nullptr,
     "For 'wildcard' and 'header-ignored': the site's rule that chose among the tags left\n"
     "('preference', 'source' or 'dominance'); None otherwise.",
     nullptr},
    {"range", getter<rangeOf>, nullptr,
     "For 'exact' and 'language': the visitor's range that decided, counted from 1 in the\n"
     "order the ranges are taken (heaviest first); for 'wildcard' the place of '*'; 1 for a\n"
     "request; None otherwise.",
     nullptr},
    {"preference", getter<preferenceOf>, nullptr,
     "The site's preference that decided, counted from 1 among those in use; None otherwise.",
     nullptr},
    {"language", getter<languageOf>, nullptr,
     "The language (registry form) through which the tag was reached; None when it was\n"
     "taken as named.",
     nullptr},
    {"explanation", accountPart<&AnswerObject::explanation>, nullptr,
     "One sentence on why the tag was chosen, as the quorvel tool's --explain says it.", nullptr},
    {"refused", accountPart<&AnswerObject::refused>, nullptr,
     "The available tags the header refuses (q=0), as the site spells them.", nullptr},
    {"ranges", accountPart<&AnswerObject::ranges>, nullptr,
     "The ranges taken, heaviest first, as (range as written, weight in thousandths, form or\n"
     "None): those of nonzero weight, ranges of equal weight in header order. A request is\n"
     "its one range.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void defineAnswer(py::module_& module) {
  // Static, because the type may go on pointing at these characters. Python takes the part before
  // the last dot as the type's __module__.
  static const std::string name = std::string(PyModule_GetName(module.ptr())) + ".Answer";
  static PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>("Which tag serves a request and whose choice decided. Made "
                                    "by Entity.negotiate and Entity.serve_answer.")},
      {Py_tp_dealloc, reinterpret_cast<void*>(deallocate)},
      {Py_tp_repr, reinterpret_cast<void*>(representation)},
      {Py_tp_getset, properties},
      {Py_tp_new, reinterpret_cast<void*>(refuseConstruction)},
      {0, nullptr},
  };
  // Without the base type flag Python refuses to subclass Answer, so deallocate only ever meets
  // objects of exactly this layout.
  static PyType_Spec description = {name.c_str(), sizeof(AnswerObject), 0, Py_TPFLAGS_DEFAULT,
                                    slots};
  PyObject* type = PyType_FromSpec(&description);
  if (type == nullptr) throw py::error_already_set();
  answerType = reinterpret_cast<PyTypeObject*>(type);
  // add_object takes a reference of its own; the one from PyType_FromSpec stays with answerType,
  // which keeps the type alive even if the module attribute is deleted.
  module.add_object("Answer", type);
}

py::object newAnswer(py::handle site, const Site& core, const quorvel_answer& answer,
                     py::handle request, bool header, bool strict) {
  // PyObject_New sets up only the object header and leaves the other fields undefined. Each must
  // be assigned before anything can fail, since deallocate would otherwise release garbage
  // pointers.
  AnswerObject* self = PyObject_New(AnswerObject, answerType);
  if (self == nullptr) throw py::error_already_set();
  // This reference is what keeps `core` and the strings of `answer` valid for as long as the
  // Answer lives.
  self->site = site.inc_ref().ptr();
  self->core = &core;
  self->request = request.inc_ref().ptr();
  self->answer = answer;
  self->header = header;
  self->strict = strict;
  self->explanation = nullptr;
  self->refused = nullptr;
  self->ranges = nullptr;
  // Hands the one reference from PyObject_New to the caller without adding another, which would
  // leak the object.
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(self));
}

}  // namespace quorvel_python
