// Value-class text operations: setting and appending text.
#include <benchmark/benchmark.h>

#include "foundation/datatype.h"

static void BM_StrConcat(benchmark::State& state) {
    for (auto _ : state) {
        KVSTRING s;
        for (int i = 0; i < 64; ++i) s.Concat("field");
        benchmark::DoNotOptimize(s.Str());
    }
}
BENCHMARK(BM_StrConcat);

BENCHMARK_MAIN();
