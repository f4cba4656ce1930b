#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace tarnelle::ui {

// The program's pictures, drawn in code so the executable needs no image files beside it.

// The printer emblem: window icon of every window and the picture in the About box.
// Holds 16, 32 and 48 pixel versions.
QIcon programIcon();
QPixmap programPixmap(int size);
// Paints the emblem into the square (0, 0, size, size) of any paint device: the installed
// icons are made from it.
void paintProgramEmblem(QPainter &painter, qreal size);

// Tool button pictures, 16 and 32 pixels.
QIcon openFolderIcon(); // an open folder
QIcon printerSetupIcon(); // a printer with a wrench, with its own disabled picture
QIcon printIcon(); // a printer with a sheet of paper
QIcon printPreviewIcon(); // a page under a magnifying glass
QIcon fontIcon(); // the letters A, B and C
QIcon closeIcon(); // a black cross

} // namespace tarnelle::ui
