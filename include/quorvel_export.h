// Export macro shared by both public headers of the quorvel-4-0 library.
#ifndef QUORVEL_EXPORT_H
#define QUORVEL_EXPORT_H

// QUORVEL_BUILDING is defined privately while the library itself is compiled; consumers never
// define it. QUORVEL_STATIC is defined for a static library and for everything compiled
// against it (its CMake target and pkg-config file say so): its symbols are then neither
// exported nor imported, and stay within the program or library that links it.
#if defined(QUORVEL_STATIC)
#define QUORVEL_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(QUORVEL_BUILDING)
#define QUORVEL_API __declspec(dllexport)
#else
#define QUORVEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define QUORVEL_API __attribute__((visibility("default")))
#else
#define QUORVEL_API
#endif

#endif  // QUORVEL_EXPORT_H
