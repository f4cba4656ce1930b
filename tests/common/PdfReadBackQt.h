/*
 * Lets QString callers use the read-back functions: each overload converts its paths to UTF-8,
 * calls the std::string function of the same name and converts any text it returns back.
 * Exceptions from a failing tool pass through unchanged.
 */
#pragma once

// The read-back helpers for tests that hold their paths and texts as QStrings.

#include "PdfReadBack.h"

#include <QString>
#include <QStringList>

namespace tarnelle::readback {

inline QString pdfInfo(const QString &pdf)
{
    // The std::string argument selects the other overload, so this does not call itself.
    return QString::fromStdString(pdfInfo(pdf.toStdString()));
}

inline int pdfPageCount(const QString &pdf)
{
    return pdfPageCount(pdf.toStdString());
}

inline QString pdfFonts(const QString &pdf)
{
    return QString::fromStdString(pdfFonts(pdf.toStdString()));
}

inline QString pdfText(const QString &pdf, const TextLayout &how = {})
{
    return QString::fromStdString(pdfText(pdf.toStdString(), how));
}

inline QStringList pdfPageTexts(const QString &pdf, const TextLayout &how = {})
{
    QStringList pages;
    for (const std::string &page : pdfPageTexts(pdf.toStdString(), how))
        pages << QString::fromStdString(page);
    return pages;
}

// Offers no `safer` argument, which therefore stays at its default, true.
inline void psToPdf(const QString &ps, const QString &pdf)
{
    psToPdf(ps.toStdString(), pdf.toStdString());
}

inline QString gsText(const QString &document)
{
    return QString::fromStdString(gsText(document.toStdString()));
}

} // namespace tarnelle::readback
