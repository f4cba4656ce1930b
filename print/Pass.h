#pragma once

#include <concepts>
#include <cstddef>
#include <functional>

namespace tarnelle::print {

// Called now and then with (lines done, line count); returning false cancels the work.
using PassProgress = std::function<bool(std::size_t done, std::size_t total)>;

// How many lines a pass reads between two reports: often enough for a progress bar and a Cancel
// button, rarely enough to cost nothing.
inline constexpr std::size_t kPassSlice = 4096;

// The shape every resumable pass over a document has: begun (each with what it needs), stepped a
// slice of lines at a time until it says it is done, and stopped by cancel(), which leaves it
// done with nothing found. A window steps one in the background; finishPass() runs one whole.
template <typename Pass>
concept ResumablePass = requires(Pass pass, const Pass &read, std::size_t lines)
{
    {
        pass.step(lines)
        } -> std::same_as<bool>;
    {
        read.done()
        } -> std::same_as<bool>;
    {
        read.linesDone()
        } -> std::same_as<std::size_t>;
    pass.cancel();
};

// Steps a begun pass over `lineCount` lines to its end, telling `progress` after each slice and
// once more when it is done. False when `progress` cancelled: the pass is then cancelled.
template <ResumablePass Pass>
bool finishPass(Pass &pass, std::size_t lineCount, const PassProgress &progress)
{
    while (!pass.step(kPassSlice)) {
        if (progress && !progress(pass.linesDone(), lineCount)) {
            pass.cancel();
            return false;
        }
    }
    if (progress)
        progress(lineCount, lineCount);
    return true;
}

} // namespace tarnelle::print
