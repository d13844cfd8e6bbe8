#include "foundation/ApplicationPaths.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace zv {

namespace detail_ApplicationPaths {
QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}
} // namespace detail_ApplicationPaths

bool makePrivateDirectory(const QString& path) {
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent != path && !QFileInfo(parent).isDir() && !makePrivateDirectory(parent))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && !QFileInfo(path).isDir())
        return false;
    return true;
}

ApplicationPaths::ApplicationPaths(QString bundleIdentifier)
    : bundleIdentifier_(std::move(bundleIdentifier)) {}

QString ApplicationPaths::folderName() const {
    return bundleIdentifier_.isEmpty() ? QString::fromLatin1(kFallbackFolderName) : bundleIdentifier_;
}

QString ApplicationPaths::homeDirectory() const {
    const QString home = detail_ApplicationPaths::env("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString ApplicationPaths::applicationSupport() const {
    QString dir = detail_ApplicationPaths::env("ZV_HOME");
    if (dir.isEmpty()) {
        QString data = detail_ApplicationPaths::env("XDG_DATA_HOME");
        if (data.isEmpty())
            data = homeDirectory() + QStringLiteral("/.local/share");
        dir = data + QLatin1Char('/') + folderName();
    }
    makePrivateDirectory(dir);
    return dir;
}

QString ApplicationPaths::cachesDirectory() const {
    const QString home = detail_ApplicationPaths::env("ZV_HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/Caches");
    QString caches = detail_ApplicationPaths::env("XDG_CACHE_HOME");
    if (caches.isEmpty())
        caches = homeDirectory() + QStringLiteral("/.cache");
    return caches + QLatin1Char('/') + folderName();
}

QString ApplicationPaths::supportSubfolder(const QString& name) const {
    const QString dir = applicationSupport() + QLatin1Char('/') + name;
    makePrivateDirectory(dir);
    return dir;
}

QString ApplicationPaths::defaultsFile(const QString& suite) const {
    const QString name = suite.isEmpty() ? folderName() : suite;
    return supportSubfolder(QStringLiteral("Preferences")) + QLatin1Char('/') + name +
           QStringLiteral(".defaults");
}

QString ApplicationPaths::runtimeDirectory() const {
    const QString runtime = detail_ApplicationPaths::env("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == ::getuid() && (st.st_mode & 0077) == 0)
            return runtime;
    }
    return supportSubfolder(QStringLiteral("run"));
}

} // namespace zv
