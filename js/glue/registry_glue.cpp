// The registry's questions as C functions for the JavaScript wrapper, which holds no C++ type.
// A tag crosses as bytes with a length and is widened as the narrow family widens it (each byte
// sign-extended), so that the module answers as the Python module and the tool do for the same
// bytes. Text comes back into the caller's buffer as snprintf writes it, the full length
// returned so that a caller with too small a buffer can ask again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "quorvelw400.h"

namespace {

namespace wide = quorvelw400;

wide::LocaleString widened(const char* bytes, std::size_t length) {
  wide::LocaleString text(length, wide::LocaleChar());
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<wide::LocaleChar>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(bytes[i]))));
  }
  return text;
}

// Writes the low byte of each unit, the narrow family's inverse of widened.
std::size_t written(const wide::LocaleString& text, char* buffer, std::size_t size) {
  if (size != 0) {
    const std::size_t fits = text.size() < size ? text.size() : size - 1;
    for (std::size_t i = 0; i < fits; ++i) {
      buffer[i] = static_cast<char>(static_cast<std::uint16_t>(text[i]) & 0xFFu);
    }
    buffer[fits] = '\0';
  }
  return text.size();
}

}  // namespace

extern "C" {

// Returns the registry form's length (0: none), written into the buffer.
std::size_t quorvel_js_canonicalize(const char* tag, std::size_t length, char* buffer,
                                    std::size_t size) {
  return written(wide::canonicalize(widened(tag, length)), buffer, size);
}

int quorvel_js_is_known_locale(const char* tag, std::size_t length) {
  return wide::isKnownLocale(widened(tag, length)) ? 1 : 0;
}

int quorvel_js_is_known_language(const char* tag, std::size_t length) {
  return wide::isKnownLanguage(widened(tag, length)) ? 1 : 0;
}

std::size_t quorvel_js_language_of_locale(const char* tag, std::size_t length, char* buffer,
                                          std::size_t size) {
  return written(wide::lookupLanguageForLocale(widened(tag, length)), buffer, size);
}

std::size_t quorvel_js_language_of(const char* tag, std::size_t length, char* buffer,
                                   std::size_t size) {
  return written(wide::localeToLanguage(widened(tag, length)), buffer, size);
}

// Returns -1 for a tag that is no registered language, else the length of its priority list
// written with a comma after each tag (registry tags hold no comma).
long quorvel_js_priority_list(const char* tag, std::size_t length, char* buffer, std::size_t size) {
  const wide::LocaleList* list = wide::lookupPerLangPriorityList(widened(tag, length));
  if (list == nullptr) return -1;
  wide::LocaleString joined;
  for (const wide::LocaleString& entry : *list) {
    joined += entry;
    joined += static_cast<wide::LocaleChar>(u',');
  }
  return static_cast<long>(written(joined, buffer, size));
}

// Returns whether the tag has a priority ordinal, stored into *ordinal.
int quorvel_js_priority_ordinal(const char* tag, std::size_t length, int* ordinal) {
  const int* found = wide::lookupPriorityOrdinal(widened(tag, length));
  if (found == nullptr) return 0;
  *ordinal = *found;
  return 1;
}

std::size_t quorvel_js_default(char* buffer, std::size_t size) {
  return written(wide::DEFAULT, buffer, size);
}

std::size_t quorvel_js_source(char* buffer, std::size_t size) {
  return written(wide::SOURCE, buffer, size);
}

}  // extern "C"
