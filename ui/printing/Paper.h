#pragma once

#include <QMarginsF>
#include <QPageSize>

#include <optional>
#include <string>
#include <string_view>

class QPrinter;

namespace tarnelle::ui {

// The paper and margins chosen in Print Setup, kept from one run to the next.
struct ChosenPaper
{
    QPageSize size;
    QMarginsF margins; // millimetres, on the page as it stands upright

    bool operator==(const ChosenPaper &other) const
    {
        return size.isEquivalentTo(other.size) && margins == other.margins;
    }
};

// Every print, from the window or from the command line, starts on the same paper: the default
// printer's default paper; with no printer, the locale's (LC_PAPER); failing that, A4. The paper
// and its margins are set on `printer` explicitly, so that they stay when the printer changes
// to writing a PDF file.
void setStartingPaper(QPrinter &printer);

// The paper the locale prints on, when the platform tells.
std::optional<QPageSize> localePaper();

// Print Setup's choice on `printer`: the paper and the margins, in the printer's orientation.
ChosenPaper chosenPaperOf(const QPrinter &printer);
void applyChosenPaper(QPrinter &printer, const ChosenPaper &paper);

// The paper as the settings file keeps it: a standard size by its key ("A4", "Letter"), any
// other as its width and height in millimetres ("200x300mm"). An empty or unknown name gives
// nothing.
std::string paperName(const QPageSize &size);
std::optional<QPageSize> paperFromName(std::string_view name);

} // namespace tarnelle::ui
