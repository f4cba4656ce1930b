#pragma once

#include "print/Bands.h"
#include "print/TextChannel.h"

#include <memory>

namespace tarnelle::print {

class PageSurface;
struct PrintOptions;

// A text channel that lays the job out on the pages of a surface: flowing lines for text, or
// forms for host carriage control. The passes that count pages and lay out a range of them
// save and restore where it stands between two lines.
class JobLayout : public TextChannel
{
public:
    // Where the layout stands between two lines, once a line end has been written: the Y of
    // the next line (flowing) or the carriage's line (forms), whether a motion has begun a page
    // the surface has not seen yet, whether the next write prints over the last, and how far
    // the bands of the sheet have come. Restoring one (on a layout over a surface that stands
    // on the same page) goes on exactly as the layout that saved it would have.
    struct LineStart
    {
        int y = 0;
        bool pagePending = false;
        bool overprints = false;
        // Flowing: the next line's place in the cycle of tinted and white bands; forms: 1 once
        // the sheet's bands are drawn. Always below kBandStates.
        int bands = 0;
    };
    static constexpr int kBandStates = 2 * kMostBandLines;
    virtual LineStart lineStart() const = 0;
    virtual void restore(LineStart state) = 0;
    // Ends the last page. Nothing may be written afterwards.
    virtual void close() = 0;
    // Lines drawn with text cut off at the right edge: forms do not wrap.
    virtual std::size_t cutLines() const { return 0; }
};

// The layout `options` print with, its state as at the start of a job.
std::unique_ptr<JobLayout> makeJobLayout(
    PageSurface &surface, document::Encoding encoding, const PrintOptions &options);

} // namespace tarnelle::print
