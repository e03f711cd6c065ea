#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

// One figure printed after a run: the real time of slower divided by that of faster, both named
// as the table names them ("DeltaUpdateJson/100").
struct Ratio {
    std::string slower;
    std::string faster;
};

// The console table, then the ratios of pairs of runs of the same program run, so that a figure
// compares cases measured on the same machine under the same load.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : _ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                _times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (real time of the first over the second):\n");
        for (const Ratio& ratio : _ratios) {
            const auto slower = _times.find(ratio.slower);
            const auto faster = _times.find(ratio.faster);
            if (slower == _times.end() || faster == _times.end() || faster->second <= 0.0) {
                continue;  // filtered out of this run
            }
            std::printf("  %-44s / %-44s %9.2f x\n", ratio.slower.c_str(), ratio.faster.c_str(),
                        slower->second / faster->second);
        }
    }

private:
    std::vector<Ratio> _ratios;
    std::map<std::string, double> _times;
};

// The body of a benchmark program's main with the ratios it prints.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace Bench
