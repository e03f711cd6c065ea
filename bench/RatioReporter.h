#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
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
// compares cases measured on the same machine under the same load. With repetitions
// (--benchmark_repetitions, best with --benchmark_enable_random_interleaving on a shared machine)
// the table shows each case's median and a ratio is that of the medians.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : _ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                _times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            }
            if (run.repetitions <= 1 || run.aggregate_name == "median") {
                shown.push_back(run);
            }
        }
        if (!shown.empty()) {
            ConsoleReporter::ReportRuns(shown);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (real time of the first over the second):\n");
        for (const Ratio& ratio : _ratios) {
            const auto slower = _times.find(ratio.slower);
            const auto faster = _times.find(ratio.faster);
            if (slower == _times.end() || faster == _times.end()) {
                continue;  // filtered out of this run
            }
            const double fasterTime = Median(faster->second);
            if (fasterTime <= 0.0) {
                continue;
            }
            std::printf("  %-44s / %-44s %9.2f x\n", ratio.slower.c_str(), ratio.faster.c_str(),
                        Median(slower->second) / fasterTime);
        }
    }

private:
    static double Median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const std::size_t middle = times.size() / 2;
        return times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
    }

    std::vector<Ratio> _ratios;
    // Real time per iteration of each repetition of a case, by the case's name.
    std::map<std::string, std::vector<double>> _times;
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
