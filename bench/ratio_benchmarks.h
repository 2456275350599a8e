#pragma once
// What the ratio benchmarks share: repeated, interleaved runs (a busy machine slows every side
// alike) and the median CPU time of each benchmark, from which a run's ratios are computed.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#define TARVI_RATIO_BENCHMARK(fn)                                                                                      \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true)

/// Console output as usual, and the median CPU time per benchmark kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> medians;
};

/// Runs every registered benchmark with random interleaving; the medians are in `reporter`.
inline void runInterleaved(int argc, char** argv, RatioReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
