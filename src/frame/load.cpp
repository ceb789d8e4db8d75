// Everything the library constructs at load, in one translation unit.
//
// Within a translation unit, objects with static storage duration are initialized in the
// order of their definitions and destroyed in the reverse order, whatever the link order.
// Keeping all seven objects and the registry's construction here fixes that order: the wide
// DEFAULT, the narrow DEFAULT, the wide SOURCE, the narrow SOURCE, then the three empty tables,
// then initLocaleRegistry; unload destroys the seven in reverse.
//
// Linked in statically, these objects are constructed among the program's own, on ELF in the
// order the linker lays out the translation units, the program's first: a program object that
// asked the library for an answer would find the registry still empty. An initialization
// priority constructs all of them, in the same order, before every object that has none, as a
// shared library is loaded before the program that needs it (and destroys them after those at
// exit). It is late among priorities, so that what asks for an earlier one (an allocator, say)
// is there before the tables are.
#if defined(QUORVEL_STATIC) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_AT_LOAD [[gnu::init_priority(65000)]]
#else
#define QUORVEL_AT_LOAD
#endif

#include "../registry/ascii.h"
#include "../registry/tables.h"
#include "constants.h"
#include "quorvel400.h"
#include "quorvelw400.h"

#if QUORVEL_OWN_CONSTANT_STORAGE

#include <algorithm>

#include "binding.h"

namespace quorvelw400 {
namespace detail {

// Zero-initialized before any code runs; constructed by the LoadedConstant objects below.
extern "C" {
__attribute__((visibility("hidden"))) RawStorage<LocaleString> quorvel_wide_default;
__attribute__((visibility("hidden"))) RawStorage<quorvel400::LocaleString> quorvel_narrow_default;
__attribute__((visibility("hidden"))) RawStorage<LocaleString> quorvel_wide_source;
__attribute__((visibility("hidden"))) RawStorage<quorvel400::LocaleString> quorvel_narrow_source;
}

}  // namespace detail

// The exported names are this copy's storage under a second name, with the type and size of a
// string object, as a program that copies the object into itself needs.
extern const LocaleString DEFAULT __attribute__((alias("quorvel_wide_default")));
extern const LocaleString SOURCE __attribute__((alias("quorvel_wide_source")));

}  // namespace quorvelw400

namespace quorvel400 {

extern const LocaleString DEFAULT __attribute__((alias("quorvel_narrow_default")));
extern const LocaleString SOURCE __attribute__((alias("quorvel_narrow_source")));

}  // namespace quorvel400

namespace quorvelw400 {
namespace detail {
namespace {

// One constant at load: constructs this copy's own object, and the exported object too where
// the program holds it (a copy relocation) and no copy of the library has constructed it yet:
// the program's loader copied the library's zero bytes into it before any library ran, and a
// constructed string is never all zero. An exported name bound to another copy's object is
// left to that copy. Destroys at unload what it constructed.
template <typename String>
class LoadedConstant {
 public:
  LoadedConstant(RawStorage<String>& own, const void* bound, const String& value)
      : own_(new (own.bytes) String(value)) {
    if (bound != own.bytes && inMainProgram(bound) && allZero(bound)) {
      exported_ = new (const_cast<void*>(bound)) String(value);
    }
  }
  ~LoadedConstant() {
    if (exported_ != nullptr) exported_->~String();
    own_->~String();
  }
  LoadedConstant(const LoadedConstant&) = delete;
  LoadedConstant& operator=(const LoadedConstant&) = delete;

 private:
  static bool allZero(const void* object) {
    const unsigned char* bytes = static_cast<const unsigned char*>(object);
    return std::all_of(bytes, bytes + sizeof(String), [](unsigned char b) { return b == 0; });
  }

  String* own_;
  String* exported_ = nullptr;
};

QUORVEL_AT_LOAD const BoundConstants bound = boundConstants();
QUORVEL_AT_LOAD const LoadedConstant<LocaleString> wideDefaultAtLoad(quorvel_wide_default,
                                                                     bound.wideDefault,
                                                                     fromAscii("DEFAULT"));
QUORVEL_AT_LOAD const LoadedConstant<quorvel400::LocaleString> narrowDefaultAtLoad(
    quorvel_narrow_default, bound.narrowDefault, "DEFAULT");
QUORVEL_AT_LOAD const LoadedConstant<LocaleString> wideSourceAtLoad(quorvel_wide_source,
                                                                    bound.wideSource,
                                                                    fromAscii("SOURCE"));
QUORVEL_AT_LOAD const LoadedConstant<quorvel400::LocaleString> narrowSourceAtLoad(
    quorvel_narrow_source, bound.narrowSource, "SOURCE");

}  // namespace
}  // namespace detail
}  // namespace quorvelw400

#else

QUORVEL_AT_LOAD const quorvelw400::LocaleString quorvelw400::DEFAULT =
    quorvelw400::detail::fromAscii("DEFAULT");
QUORVEL_AT_LOAD const quorvel400::LocaleString quorvel400::DEFAULT = "DEFAULT";
QUORVEL_AT_LOAD const quorvelw400::LocaleString quorvelw400::SOURCE =
    quorvelw400::detail::fromAscii("SOURCE");
QUORVEL_AT_LOAD const quorvel400::LocaleString quorvel400::SOURCE = "SOURCE";

#endif

namespace quorvelw400 {
namespace detail {

QUORVEL_AT_LOAD LanguageForLocaleTable RegistryTables::languageForLocale_;
QUORVEL_AT_LOAD PerLangPriorityListsTable RegistryTables::perLangPriorityLists_;
QUORVEL_AT_LOAD PriorityOrdinalsTable RegistryTables::priorityOrdinals_;

namespace {

// Runs initLocaleRegistry once the tables above exist; it owns nothing, so it registers no
// destruction of its own.
struct RegistryFiller {
  RegistryFiller() { initLocaleRegistry(); }
};
QUORVEL_AT_LOAD const RegistryFiller registryFiller;

}  // namespace

}  // namespace detail
}  // namespace quorvelw400
