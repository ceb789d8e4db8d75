// Registration helpers: one benchmark runs a function over a fixed table of argument rows, so
// that a row of a documented example table and a single representative call share one shape.
#ifndef QUORVEL_BENCH_REGISTRATION_H
#define QUORVEL_BENCH_REGISTRATION_H

#include <benchmark/benchmark.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
#include "allocation_hook.h"
#endif
#include "narrow/convert.h"
#include "quorvel400.h"
#include "quorvelw400.h"

namespace bench {

namespace w = quorvelw400;
namespace n = quorvel400;
using quorvel400::detail::toNarrow;
using quorvel400::detail::toWide;

// A copy whose container nodes are allocated in iteration order, as when a container is built
// from sorted input. A copy-constructed tree allocates its nodes in tree order instead, so
// without this the rows of one benchmark (widened, hence built in order) and of its twin
// (copied) would walk memory differently and the comparison would measure the layout.
template <typename T>
T laidOut(const T& value);
template <typename T, typename A>
std::list<T, A> laidOut(const std::list<T, A>& list);
template <typename T, typename C, typename A>
std::set<T, C, A> laidOut(const std::set<T, C, A>& set);
template <typename K, typename V, typename C, typename A>
std::map<K, V, C, A> laidOut(const std::map<K, V, C, A>& map);
template <typename T, typename A>
std::vector<T, A> laidOut(const std::vector<T, A>& vector);
template <typename... T>
std::tuple<T...> laidOut(const std::tuple<T...>& tuple);

template <typename T>
T laidOut(const T& value) {
  return value;
}
template <typename T, typename A>
std::list<T, A> laidOut(const std::list<T, A>& list) {
  std::list<T, A> result;
  for (const T& element : list) result.push_back(laidOut(element));
  return result;
}
template <typename T, typename C, typename A>
std::set<T, C, A> laidOut(const std::set<T, C, A>& set) {
  std::set<T, C, A> result;
  for (const T& element : set) result.emplace_hint(result.end(), laidOut(element));
  return result;
}
template <typename K, typename V, typename C, typename A>
std::map<K, V, C, A> laidOut(const std::map<K, V, C, A>& map) {
  std::map<K, V, C, A> result;
  for (const auto& entry : map)
    result.emplace_hint(result.end(), entry.first, laidOut(entry.second));
  return result;
}
template <typename T, typename A>
std::vector<T, A> laidOut(const std::vector<T, A>& vector) {
  std::vector<T, A> result;
  result.reserve(vector.size());
  for (const T& element : vector) result.push_back(laidOut(element));
  return result;
}
template <typename... T>
std::tuple<T...> laidOut(const std::tuple<T...>& tuple) {
  return std::apply([](const T&... element) { return std::tuple<T...>(laidOut(element)...); },
                    tuple);
}

// Registers `name`: each iteration calls fn on every row. After timing, one more pass reports
// the heap allocations of an iteration as the counters "allocs" and "alloc_bytes", where the
// build has the allocation hook.
template <typename Fn, typename Row>
void addLoop(const std::string& name, Fn fn, const std::vector<Row>& rowsIn) {
  auto rows = std::make_shared<const std::vector<Row>>(laidOut(rowsIn));
  benchmark::RegisterBenchmark(name.c_str(), [fn, rows](benchmark::State& state) {
    for (auto _ : state) {
      for (const Row& row : *rows) {
        auto result = std::apply(fn, row);
        benchmark::DoNotOptimize(result);
      }
    }
#if QUORVEL_BENCH_COUNTS_ALLOCATIONS
    const quorvel_test::AllocationCount before = quorvel_test::allocationsSoFar();
    for (const Row& row : *rows) {
      auto result = std::apply(fn, row);
      benchmark::DoNotOptimize(result);
    }
    const quorvel_test::AllocationCount after = quorvel_test::allocationsSoFar();
    state.counters["allocs"] = static_cast<double>(after.calls - before.calls);
    state.counters["alloc_bytes"] = static_cast<double>(after.bytes - before.bytes);
#endif
    state.counters["rows"] = static_cast<double>(rows->size());
  });
}

// What the narrow family does to a wide result on its way out.
struct NothingToNarrow {};
inline NothingToNarrow narrowResult(bool) { return {}; }
inline NothingToNarrow narrowResult(const int*) { return {}; }
inline n::LocaleList narrowResult(const w::LocaleList* list) {
  return list ? toNarrow(*list) : n::LocaleList();
}
template <typename T>
auto narrowResult(const T& value) -> decltype(toNarrow(value)) {
  return toNarrow(value);
}

// The bare conversion work of a narrow call: widen each argument, narrow the wide result.
struct ConvertArgumentsAndResult {
  template <typename WideResult, typename... NarrowArgs>
  auto operator()(const WideResult& result, const NarrowArgs&... args) const {
    return std::make_tuple(toWide(args)..., narrowResult(result));
  }
};

// Registers the three benchmarks of one operation on one input: W/<name> (wide family on the
// widened rows), N/<name> (narrow family) and C/<name> (the conversions N adds to W, alone).
template <typename WideFn, typename NarrowFn, typename... NarrowArgs>
void addCase(const std::string& name, WideFn wideFn, NarrowFn narrowFn,
             const std::vector<std::tuple<NarrowArgs...>>& narrowRows) {
  using WideRow = std::tuple<decltype(toWide(std::declval<const NarrowArgs&>()))...>;
  using WideResult = decltype(std::apply(wideFn, std::declval<const WideRow&>()));
  std::vector<WideRow> wideRows;
  std::vector<std::tuple<WideResult, NarrowArgs...>> conversionRows;
  for (const auto& narrowRow : narrowRows) {
    WideRow wideRow = std::apply([](const auto&... a) { return WideRow(toWide(a)...); }, narrowRow);
    conversionRows.push_back(
        std::tuple_cat(std::make_tuple(std::apply(wideFn, wideRow)), narrowRow));
    wideRows.push_back(std::move(wideRow));
  }
  addLoop("W/" + name, wideFn, std::move(wideRows));
  addLoop("N/" + name, narrowFn, narrowRows);
  addLoop("C/" + name, ConvertArgumentsAndResult(), std::move(conversionRows));
}

template <typename WideFn, typename NarrowFn, typename... NarrowArgs>
void addCase(const std::string& name, WideFn wideFn, NarrowFn narrowFn, NarrowArgs... args) {
  addCase(name, wideFn, narrowFn, std::vector<std::tuple<NarrowArgs...>>{std::make_tuple(args...)});
}

// Widens every row of a narrow table, for benchmarks with no narrow twin.
template <typename... NarrowArgs>
auto widenRows(const std::vector<std::tuple<NarrowArgs...>>& narrowRows) {
  using WideRow = std::tuple<decltype(toWide(std::declval<const NarrowArgs&>()))...>;
  std::vector<WideRow> rows;
  for (const auto& row : narrowRows) {
    rows.push_back(std::apply([](const auto&... a) { return WideRow(toWide(a)...); }, row));
  }
  return rows;
}

// Sizes of the sets of unregistered tags that the scaling benchmarks take (suffix ":N").
inline const std::vector<std::size_t> kScalingSizes = {1000, 3000, 10000, 30000, 100000};

// The requests asked of every entity of 20 and 137 tags: a locale served through its language,
// a locale of another country, one served through the default, and two more.
inline const std::vector<std::string> kRequests = {"en_NZ", "de_AT", "fr_CA", "pt_PT", "ja_JP"};

void registerRegistryBenchmarks();
void registerCanonicalizeBenchmarks();
void registerFallbackBenchmarks();
void registerNormalizedMapBenchmarks();
void registerConversionBenchmarks();
void registerNegotiationBenchmarks();

}  // namespace bench

#endif  // QUORVEL_BENCH_REGISTRATION_H
