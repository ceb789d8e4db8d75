/*
 * Validates the tags given from Python, builds the negotiation entity from them and keeps Python
 * strings ready for its answers. Tags are indexed twice, by the address of the entity's own bytes
 * and by matched form, so an answer of either kind finds its str without decoding again.
 */
#include "site.h"

#include "text.h"

namespace quorvel_python {
namespace {

// A separate function so that the GIL is released for the construction alone and is held again
// when the constructor body makes Python objects.
quorvel::Entity entityWithoutGil(const std::vector<std::string>& available,
                                 const std::vector<std::string>& preferences, bool source) {
  const py::gil_scoped_release released;
  return quorvel::Entity(available, preferences, source);
}

}  // namespace

std::vector<std::string> tagsOf(py::handle tags, const char* what) {
  // A str is iterable too, but as its characters, which are no tags.
  if (PyUnicode_Check(tags.ptr()) || PyBytes_Check(tags.ptr()) ||
      !py::isinstance<py::iterable>(tags)) {
    throwWrongType(tags, what, "an iterable of str");
  }
  std::vector<std::string> result;
  for (py::handle tag : tags) {
    // The size of `result` is the current tag's index, so a bad third tag is named with [2].
    const std::string item = std::string(what) + "[" + std::to_string(result.size()) + "]";
    if (!PyUnicode_Check(tag.ptr())) throwWrongType(tag, item.c_str(), "str");
    const Text text(tag, item.c_str());
    if (text.bytes().find('\0') != std::string_view::npos) {
      throw py::value_error(item + " holds a NUL character");
    }
    result.emplace_back(text.bytes());
  }
  return result;
}

Site::Site(const std::vector<std::string>& available, const std::vector<std::string>& preferences,
           bool source)
    : entity_(entityWithoutGil(available, preferences, source)) {
  const std::vector<std::string_view> tags = entity_.available();
  const std::vector<std::string_view> forms = entity_.availableForms();
  py::list spellings;
  py::list formTexts;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    py::str spelling = decoded(tags[i]);
    // The key is the address, not the text, so the entity's bytes must stay in place while the map
    // is used.
    spellings_.emplace(tags[i].data(), spelling);
    // emplace keeps an existing entry, so when two tags share a form the earlier one is handed
    // out.
    spellingsByForm_.emplace(std::string(forms[i]), spelling);
    spellings.append(spelling);
    formTexts.append(decoded(forms[i]));
  }
  available_ = py::tuple(spellings);
  forms_ = py::tuple(formTexts);
  py::list used;
  for (std::string_view preference : entity_.preferences()) used.append(decoded(preference));
  preferences_ = py::tuple(used);
}

py::str Site::spelling(std::string_view tag) const {
  // Compares addresses only: equal text stored elsewhere misses and is decoded into a new str.
  const auto found = spellings_.find(tag.data());
  return found != spellings_.end() ? found->second : decoded(tag);
}

py::str Site::spellingOfForm(const std::string& form) const {
  const auto found = spellingsByForm_.find(form);
  return found != spellingsByForm_.end() ? found->second : decoded(form);
}

}  // namespace quorvel_python
