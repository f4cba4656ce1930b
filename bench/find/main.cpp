// Searching a large report for a text it does not hold: the time to run through the whole file
// with and without case, the memory the search takes, and `grep -c` on the same file for scale.
//
// The report (by default 8 M lines of 133 columns and CR LF, 1.08 GB) is written to a temporary
// folder and removed afterwards; it is searched from the page cache, warmed by opening it.
// Usage: find_bench [LINES] [RUNS] [--host]
// With --host the same report is also written as EBCDIC FB-133 and VB and searched the same way,
// the runs alternating between the files.
#include "document/Document.h"
#include "document/Search.h"

#include "BenchSupport.h"
#include "HostFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarnelle::document;
using namespace tarnelle::bench;
namespace fs = std::filesystem;

namespace {

struct Search
{
    const char *what;
    const char *needle;
    bool matchCase;
};

const Search kSearches[] = {
    { "no match, match case", "Zurich branch", true },
    { "no match, any case", "Zurich branch", false },
    { "no match, any case, non-ASCII", "Zürich", false },
};

// Each search on the text report and its host forms, run after run in turn.
int benchHost(const fs::path &dir, long lines, int runs)
{
    struct Report
    {
        HostLayout layout;
        FormatChoice choice;
        std::shared_ptr<Document> document;
    };
    std::vector<Report> reports {
        { HostLayout::Text, {}, {} },
        { HostLayout::Fixed133,
            { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 133 } }, {} },
        { HostLayout::Variable,
            { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Variable, 0 } }, {} },
    };
    for (Report &report : reports) {
        const fs::path path = dir / ("host-" + std::to_string(int(report.layout)));
        if (!writeHostReport(path.string(), lines, report.layout))
            return 1;
        report.document = Document::open(path, report.choice);
    }
    for (const Search &search : kSearches) {
        std::vector<std::vector<double>> times(reports.size());
        for (int run = 0; run < runs; ++run) {
            for (std::size_t i = 0; i < reports.size(); ++i) {
                const auto start = std::chrono::steady_clock::now();
                const SearchResult result = findText(*reports[i].document, search.needle,
                    search.matchCase, { 0, 0 }, SearchDirection::Forward);
                times[i].push_back(secondsSince(start));
                if (result.status != SearchResult::Status::NotFound) {
                    std::printf("unexpected match for \"%s\"\n", search.needle);
                    return 1;
                }
            }
        }
        for (std::size_t i = 0; i < reports.size(); ++i)
            std::printf("%-32s %-18s median %.3f s of %d (%.2fx text)\n", search.what,
                hostLayoutName(reports[i].layout), median(times[i]), runs,
                median(times[i]) / median(times[0]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 8'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path dir
        = fs::temp_directory_path() / ("tarnelle-find-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (argc > 3 && std::strcmp(argv[3], "--host") == 0) {
        const int result = benchHost(dir, lines, runs);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        return result;
    }
    const fs::path report = dir / "report.txt";
    writeAccountReport(report.string(), lines);
    const auto document = Document::open(report);
    std::printf("report: %ld lines, %.2f GB\n", lines, document->fileSize() / 1e9);

    for (const Search &search : kSearches) {
        std::vector<double> times;
        long extraKb = 0;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const long before = memoryNow().peakKb;
            const auto start = std::chrono::steady_clock::now();
            const SearchResult result = findText(
                *document, search.needle, search.matchCase, { 0, 0 }, SearchDirection::Forward);
            times.push_back(secondsSince(start));
            extraKb = std::max(extraKb, memoryNow().peakKb - before);
            if (result.status != SearchResult::Status::NotFound) {
                std::printf("unexpected match for \"%s\"\n", search.needle);
                return 1;
            }
        }
        std::printf("%-32s median %.3f s (min %.3f, max %.3f, %d runs), memory +%.1f MB\n",
            search.what, median(times), *std::min_element(times.begin(), times.end()),
            *std::max_element(times.begin(), times.end()), runs, extraKb / 1024.0);
    }

    std::vector<double> grepTimes;
    const std::string grep = "grep -c 'Zurich branch' '" + report.string() + "' >/dev/null";
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        (void)std::system(grep.c_str());
        grepTimes.push_back(secondsSince(start));
    }
    std::printf("%-32s median %.3f s\n", "grep -c, for scale", median(grepTimes));

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
