#include "ui/printing/Paper.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QString>

#if defined(__GLIBC__)
#include <langinfo.h>
#endif

#include <cstdint>

namespace tarnelle::ui {

std::optional<QPageSize> localePaper()
{
#if defined(__GLIBC__)
    // glibc keeps the locale's paper in millimetres, as numbers in place of the pointers.
    const auto width
        = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height
        = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Letter is 215.9 mm wide, which the locale rounds: the nearest standard size is meant.
    const QPageSize size(
        QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    if (!size.isValid())
        return std::nullopt;
    return size;
#else
    return std::nullopt;
#endif
}

void setStartingPaper(QPrinter &printer)
{
    std::optional<QPageSize> size;
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull() && printerInfo.defaultPageSize().isValid())
        size = printerInfo.defaultPageSize();
    if (!size)
        size = localePaper();
    if (!size)
        size = QPageSize(QPageSize::A4);
    printer.setPageSize(*size);
    // The margins the printer gives this paper, set as a choice of their own: otherwise a PDF
    // file would get the PDF writer's.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.margins(), layout.units());
}

ChosenPaper chosenPaperOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    return { layout.pageSize(), layout.margins(QPageLayout::Millimeter) };
}

void applyChosenPaper(QPrinter &printer, const ChosenPaper &paper)
{
    printer.setPageSize(paper.size);
    printer.setPageMargins(paper.margins, QPageLayout::Millimeter);
}

std::string paperName(const QPageSize &size)
{
    if (!size.isValid())
        return {};
    if (size.id() != QPageSize::Custom)
        return size.key().toStdString();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("%1x%2mm").arg(mm.width()).arg(mm.height()).toStdString();
}

std::optional<QPageSize> paperFromName(std::string_view name)
{
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.isValid() && size.key().compare(text, Qt::CaseInsensitive) == 0)
            return size;
    }
    static const QRegularExpression custom(
        QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)mm$"));
    const QRegularExpressionMatch m = custom.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double width = m.captured(1).toDouble();
    const double height = m.captured(2).toDouble();
    // Nothing smaller than a stamp nor larger than a wall.
    if (width < 10 || height < 10 || width > 10000 || height > 10000)
        return std::nullopt;
    const QPageSize size(QSizeF(width, height), QPageSize::Millimeter);
    if (!size.isValid())
        return std::nullopt;
    return size;
}

} // namespace tarnelle::ui
