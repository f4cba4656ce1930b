// Writes the program's emblem as the icons a desktop looks for: PNG files of the usual sizes
// and an SVG file, in the hicolor theme's folder layout under the folder given.
// Usage: tarnelle_icons FOLDER
#include "ui/common/Icons.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            tarnelle::ui::paintProgramEmblem(painter, size);
        }
        if (!root.mkpath(folder) || !image.save(root.filePath(folder + "/tarnelle.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(root.filePath(folder)));
            return 1;
        }
    }
    const QString folder = QStringLiteral("hicolor/scalable/apps");
    if (!root.mkpath(folder)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(root.filePath(folder)));
        return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(root.filePath(folder + "/tarnelle.svg"));
    svg.setSize(QSize(16, 16));
    svg.setViewBox(QRectF(0, 0, 16, 16));
    svg.setTitle(QStringLiteral("Tarnelle"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    tarnelle::ui::paintProgramEmblem(painter, 16);
    painter.end();
    return 0;
}
