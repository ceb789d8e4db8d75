// Where the dynamic linker put the exported constants, for the load step of src/frame/load.cpp.
#ifndef QUORVEL_SRC_FRAME_BINDING_H
#define QUORVEL_SRC_FRAME_BINDING_H

namespace quorvelw400 {
namespace detail {

// The addresses the exported names are bound to in this copy: its own storage, another copy's
// object, or the program's own object when the program reaches the constants directly.
struct BoundConstants {
  const void* wideDefault;
  const void* narrowDefault;
  const void* wideSource;
  const void* narrowSource;
};
BoundConstants boundConstants();

// Whether the address lies in the program itself rather than in a library.
bool inMainProgram(const void* address);

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_FRAME_BINDING_H
