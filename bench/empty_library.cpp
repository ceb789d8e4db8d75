// The baseline of the load benchmark: a C++ shared library with one function and nothing to
// construct, linked against the same C++ runtime as the real library.
#include <string>

#if defined(__GNUC__)
#define QUORVEL_BENCH_EXPORT __attribute__((visibility("default")))
#else
#define QUORVEL_BENCH_EXPORT
#endif

namespace quorvel_bench_empty {

QUORVEL_BENCH_EXPORT bool isEmptyTag(const std::u16string& tag) { return tag.empty(); }

}  // namespace quorvel_bench_empty
