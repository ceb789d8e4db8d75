// One binary for every operation of both families, the ICU peers and the floors, so that each
// ratio comes from one run on one machine.
#include <benchmark/benchmark.h>
#include <unicode/uversion.h>

#include "registration.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("icu_version", U_ICU_VERSION);
  bench::registerRegistryBenchmarks();
  bench::registerCanonicalizeBenchmarks();
  bench::registerFallbackBenchmarks();
  bench::registerNormalizedMapBenchmarks();
  bench::registerConversionBenchmarks();
  bench::registerNegotiationBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
