// The library's own constants, which its code reads instead of the exported names.
//
// On ELF the dynamic linker binds an exported name to the first definition it finds: in a
// process with two copies of the library, the second copy's references to DEFAULT reach the
// first copy's object, and a program that reads DEFAULT directly gets an object of its own (a
// copy relocation). So each copy keeps its four constants in hidden storage of its own, reached
// without the dynamic linker, and exports them as aliases of that storage; src/frame/load.cpp
// decides at load which objects this copy constructs (docs/architecture.md, "Two copies in one
// process"). A Windows DLL's data is never bound to another module's, so there the exported
// objects are the library's own and are defined plainly.
#ifndef QUORVEL_SRC_FRAME_CONSTANTS_H
#define QUORVEL_SRC_FRAME_CONSTANTS_H

#include <new>

#include "quorvel400.h"
#include "quorvelw400.h"

#if defined(__ELF__)
#define QUORVEL_OWN_CONSTANT_STORAGE 1
#else
#define QUORVEL_OWN_CONSTANT_STORAGE 0
#endif

namespace quorvelw400 {
namespace detail {

#if QUORVEL_OWN_CONSTANT_STORAGE

// Room for one object, constructed and destroyed by hand.
template <typename T>
struct alignas(T) RawStorage {
  unsigned char bytes[sizeof(T)];
};

// C names, so that the exported constants can be declared their aliases.
extern "C" {
__attribute__((visibility("hidden"))) extern RawStorage<LocaleString> quorvel_wide_default;
__attribute__((visibility("hidden"))) extern RawStorage<quorvel400::LocaleString>
    quorvel_narrow_default;
__attribute__((visibility("hidden"))) extern RawStorage<LocaleString> quorvel_wide_source;
__attribute__((visibility("hidden"))) extern RawStorage<quorvel400::LocaleString>
    quorvel_narrow_source;
}

// This copy's wide DEFAULT and SOURCE, as the operations read them.
inline const LocaleString& wideDefault() {
  return *std::launder(reinterpret_cast<const LocaleString*>(quorvel_wide_default.bytes));
}
inline const LocaleString& wideSource() {
  return *std::launder(reinterpret_cast<const LocaleString*>(quorvel_wide_source.bytes));
}

#else

inline const LocaleString& wideDefault() { return DEFAULT; }
inline const LocaleString& wideSource() { return SOURCE; }

#endif

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_FRAME_CONSTANTS_H
