/*
 * Converts file names between QString and std::filesystem::path in the platform's native form, and
 * finds a name's directory part.
 */
#include "ui/FilePaths.h"

#include "settings/Paths.h"

#include <QDir>
#include <QFile>

namespace tarnelle::ui {

std::filesystem::path toFsPath(const QString &fileName)
{
#ifdef _WIN32
    // Windows paths are wide strings; a narrow string here would be read in the code page and
    // could lose characters.
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

QString fromFsPath(const std::filesystem::path &path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString directoryPartOf(const QString &fileName)
{
    const std::string native = QDir::toNativeSeparators(fileName).toStdString();
    return QString::fromStdString(settings::directoryPart(native));
}

} // namespace tarnelle::ui
