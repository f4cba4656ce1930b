/*
 * Converts file names between Qt's strings and std::filesystem, and works out where the settings
 * file lives. settingsPathFor gathers facts about the system, leaves the choice to
 * settings::settingsFilePath, and creates the chosen folder when needed.
 */
#include "ui/common/FilePaths.h"

#include "settings/Keys.h"
#include "settings/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarnelle::ui {

std::filesystem::path toFsPath(const QString &fileName)
{
#ifdef _WIN32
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
    // toStdString and fromStdString both use UTF-8, so non-ASCII names survive the trip through
    // std::string. The separators go native first, before directoryPart splits the name.
    const std::string native = QDir::toNativeSeparators(fileName).toStdString();
    return QString::fromStdString(settings::directoryPart(native));
}

QString settingsPathFor(const QString &executablePath)
{
    const QFileInfo program(executablePath);
    const QString folder = program.absolutePath();
    settings::SettingsPlace place;
    place.fileBesideProgram = QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(
        settings::keys::FileName.data(), qsizetype(settings::keys::FileName.size()))));
    place.programFolderWritable = QFileInfo(folder).isWritable();
#ifdef _WIN32
    place.configHome = qEnvironmentVariable("APPDATA").toStdString();
#else
    place.configHome = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    place.home = qEnvironmentVariable("HOME").toStdString();
#endif
    const std::string native = QDir::toNativeSeparators(program.absoluteFilePath()).toStdString();
    QString path = QDir::toNativeSeparators(
        QString::fromStdString(settings::settingsFilePath(native, place)));
    // With a settings file beside the program, or a writable program folder, nothing is created;
    // otherwise the returned path's folder is made, missing parents included.
    if (!place.fileBesideProgram && !place.programFolderWritable)
        QDir().mkpath(QFileInfo(path).absolutePath()); // a failure shows when they are written
    return path;
}

} // namespace tarnelle::ui
