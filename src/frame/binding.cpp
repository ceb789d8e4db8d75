// This file only declares the exported constants, through the public headers, and defines
// none of them: the compiler cannot know where they are, so taking their addresses reads the
// global offset table, where the dynamic linker wrote the address it bound each name to.
#include "binding.h"

#if defined(__ELF__)

#include <link.h>

#include <cstddef>
#include <cstdint>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

BoundConstants boundConstants() {
  return {&quorvelw400::DEFAULT, &quorvel400::DEFAULT, &quorvelw400::SOURCE, &quorvel400::SOURCE};
}

bool inMainProgram(const void* address) {
  struct Search {
    std::uintptr_t address;
    bool found;
  } search{reinterpret_cast<std::uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        Search& s = *static_cast<Search*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (s.address >= start && s.address - start < segment.p_memsz) s.found = true;
        }
        return 1;  // the first object visited is the program itself: stop there
      },
      &search);
  return search.found;
}

}  // namespace detail
}  // namespace quorvelw400

#endif
