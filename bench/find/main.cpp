// Searching a large report for a text it does not hold: the time to run through the whole file
// with and without case, the memory the search takes, and `grep -c` on the same file for scale.
//
// The report (by default 8 M lines of 133 columns and CR LF, 1.08 GB) is written to a temporary
// folder and removed afterwards; it is searched from the page cache, warmed by opening it.
// Usage: find_bench [LINES] [RUNS]
#include "document/Document.h"
#include "document/Search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarnelle::document;
namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 133;

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A mainframe-style report: 133 columns, a carriage-control character in column 1, CR LF.
void writeReport(const fs::path &path, long lines)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string block;
    block.reserve(4 << 20);
    char line[kColumns + 3];
    for (long i = 0; i < lines; ++i) {
        const char control = i % 60 == 0 ? '1' : (i % 60 == 1 ? '0' : ' ');
        int n = std::snprintf(line, sizeof line, "%cACCT %08ld  BRANCH %04ld  CUSTOMER-%06ld",
            control, i, i % 9973, (i * 7919) % 1000000);
        for (int c = n; c < kColumns; ++c)
            line[c] = static_cast<char>('A' + (c + i) % 26);
        std::snprintf(line + kColumns - 14, 15, " %9ld.%02ld", (i * 31) % 1000000000, i % 100);
        line[kColumns] = '\r';
        line[kColumns + 1] = '\n';
        block.append(line, kColumns + 2);
        if (block.size() > (4u << 20) - 200) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 8'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path dir
        = fs::temp_directory_path() / ("tarnelle-find-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path report = dir / "report.txt";
    writeReport(report, lines);
    const auto document = Document::open(report);
    std::printf("report: %ld lines, %.2f GB\n", lines, document->fileSize() / 1e9);

    struct Search
    {
        const char *what;
        const char *needle;
        bool matchCase;
    };
    const Search searches[] = {
        { "no match, match case", "Zurich branch", true },
        { "no match, any case", "Zurich branch", false },
        { "no match, any case, non-ASCII", "Zürich", false },
    };
    for (const Search &search : searches) {
        std::vector<double> times;
        long extraKb = 0;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const long before = peakKb();
            const auto start = std::chrono::steady_clock::now();
            const SearchResult result = findText(
                *document, search.needle, search.matchCase, { 0, 0 }, SearchDirection::Forward);
            times.push_back(seconds(start));
            extraKb = std::max(extraKb, peakKb() - before);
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
        grepTimes.push_back(seconds(start));
    }
    std::printf("%-32s median %.3f s\n", "grep -c, for scale", median(grepTimes));

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
