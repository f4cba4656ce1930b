#pragma once

// What the benchmarks share: the reports they run on, the median of their runs and the memory
// readings. Plain C++, so that a benchmark of a core library needs nothing more.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace tarnelle::bench {

// The middle run of several: one run slowed by the rest of the machine does not move it.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double secondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline double mb(long kb)
{
    return double(kb) / 1024.0;
}

// Resident and peak resident set size in KiB, from /proc/self/status.
struct Memory
{
    long rssKb = 0;
    long peakKb = 0;
};

inline Memory memoryNow()
{
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            memory.rssKb = std::stol(line.substr(6));
        else if (line.rfind("VmHWM:", 0) == 0)
            memory.peakKb = std::stol(line.substr(6));
    }
    return memory;
}

// Starts a new peak: the kernel sets the high-water mark back to the current size.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The largest resident size in KiB the process (RUSAGE_SELF) or its waited-for children
// (RUSAGE_CHILDREN) have had: unlike the high-water mark, never set back.
inline long maxResidentKb(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// A mainframe-style account listing of 133 columns: a carriage-control character in column 1,
// CR LF. Written in blocks, so that a report of a gigabyte takes little memory.
constexpr int kAccountColumns = 133;

inline bool writeAccountReport(const std::string &path, long lines)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string block;
    block.reserve(4 << 20);
    char line[kAccountColumns + 3];
    for (long i = 0; i < lines; ++i) {
        const char control = i % 60 == 0 ? '1' : (i % 60 == 1 ? '0' : ' ');
        const int n = std::snprintf(line, sizeof line, "%cACCT %08ld  BRANCH %04ld  CUSTOMER-%06ld",
            control, i, i % 9973, (i * 7919) % 1000000);
        for (int c = n; c < kAccountColumns; ++c)
            line[c] = static_cast<char>('A' + (c + i) % 26);
        std::snprintf(
            line + kAccountColumns - 14, 15, " %9ld.%02ld", (i * 31) % 1000000000, i % 100);
        line[kAccountColumns] = '\r';
        line[kAccountColumns + 1] = '\n';
        block.append(line, kAccountColumns + 2);
        if (block.size() > (4u << 20) - 200) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
    file.close();
    return !file.fail();
}

// Line `i` of a general-ledger report of 132 columns, as a host prints it: a new page every 60
// lines, now and then a blank line or two before a group.
constexpr int kLedgerColumns = 132;

inline std::string ledgerLine(long i)
{
    const long row = i % 60;
    char code = ' ';
    if (row == 0)
        code = '1';
    else if (row % 20 == 5)
        code = '0';
    else if (row == 40)
        code = '-';
    char buffer[kLedgerColumns + 32];
    if (row == 0) {
        std::snprintf(buffer, sizeof buffer,
            "%cTARNELLE BANK LTD    GENERAL LEDGER DETAIL    RUN 2024-03-31    PAGE %6ld", code,
            i / 60 + 1);
    } else {
        std::snprintf(buffer, sizeof buffer,
            "%c %08ld  ACCT-%06ld  CUSTOMER NAME %-18.18s  %12.2f  %12.2f  %-10s %6ld", code,
            10000000 + i, (i * 7919) % 1000000,
            (std::string("HOLDER ") + std::to_string(i % 977)).c_str(), double(i % 10007) * 3.17,
            double(i % 5003) * -1.91, i % 3 ? "POSTED" : "PENDING", i % 365);
    }
    std::string line(buffer);
    line.resize(kLedgerColumns, ' ');
    return line;
}

} // namespace tarnelle::bench
