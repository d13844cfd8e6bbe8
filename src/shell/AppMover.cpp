#include "shell/AppMover.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zv {

Q_LOGGING_CATEGORY(lcInstallLocation, "at.qelto.zelvan.zodi.InstallLocation")

namespace detail_AppMover {
QString tr(const char* text) {
    return QCoreApplication::translate("AppMover", text);
}
QStringList entriesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << QDir(root).relativeFilePath(it.filePath());
    }
    out.sort();
    return out;
}
// The link's own text (relative links stay relative).
QByteArray linkText(const QString& path) {
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, qsizetype(n)) : QByteArray();
}
} // namespace detail_AppMover

AppMover::AppMover(InstallLocation& location, qint64 pid) : location_(location), pid_(pid) {}

QStringList AppMover::applicationsCandidates(const QString& name) const {
    QStringList out;
    for (const QString& folder : location_.applicationsFolders())
        out << QDir::cleanPath(folder + QLatin1Char('/') + name);
    return out;
}

QString AppMover::destinationFor(const QString& bundle) const {
    const QStringList folders = location_.applicationsFolders();
    return QDir::cleanPath(folders.value(0) + QLatin1Char('/') + QFileInfo(bundle).fileName());
}

QString AppMover::temporaryPathFor(const QString& destination) const {
    const QFileInfo info(destination);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::number(pid_) + QStringLiteral(".tmp");
}

QString AppMover::canonicalInstallPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool AppMover::isSameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool AppMover::needsMove(const QString& bundle) const {
    const QStringList folders = location_.applicationsFolders();
    if (folders.isEmpty())
        return false;
    for (const QString& candidate : applicationsCandidates(QFileInfo(bundle).fileName()))
        if (isSameFile(bundle, candidate))
            return false;
    const QString path = canonicalInstallPath(bundle);
    for (const QString& folder : folders) {
        QString root = canonicalInstallPath(folder);
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (path.startsWith(root, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString AppMover::copyTree(const QString& source, const QString& destination) {
    const QFileInfo top(source);
    if (!top.isDir())
        return QCoreApplication::translate("AppMover", "%1 ist kein Ordner.").arg(source);
    if (!QDir().mkdir(destination))
        return QCoreApplication::translate("AppMover", "%1 kann nicht angelegt werden.").arg(destination);
    QFile::setPermissions(destination, top.permissions());
    for (const QString& relative : detail_AppMover::entriesBelow(source)) {
        const QString from = source + QLatin1Char('/') + relative;
        const QString to = destination + QLatin1Char('/') + relative;
        const QFileInfo info(from);
        if (info.isSymLink()) {
            const QByteArray target = detail_AppMover::linkText(from);
            if (target.isEmpty() || ::symlink(target.constData(), QFile::encodeName(to).constData()) != 0)
                return QCoreApplication::translate("AppMover", "Verknüpfung %1 kann nicht kopiert werden.")
                    .arg(relative);
        } else if (info.isDir()) {
            if (!QDir().mkdir(to))
                return QCoreApplication::translate("AppMover", "%1 kann nicht angelegt werden.").arg(to);
            QFile::setPermissions(to, info.permissions());
        } else if (!info.isFile() || !QFile::copy(from, to)) {
            return QCoreApplication::translate("AppMover", "%1 kann nicht kopiert werden.").arg(relative);
        }
    }
    return {};
}

bool AppMover::removeTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        return QFile::remove(path);
    if (!info.exists())
        return true;
    return QDir(path).removeRecursively();
}

std::expected<void, QString> AppMover::copyIntoApplications(const QString& source,
                                                            const QString& destination) const {
    const QFileInfo dest(destination);
    if (!dest.exists() && !dest.isSymLink()) {
        if (QString error = copyTree(source, destination); !error.isEmpty()) {
            removeTree(destination);
            return std::unexpected(error);
        }
        return {};
    }
    const QString temporary = temporaryPathFor(destination);
    removeTree(temporary);
    if (QString error = copyTree(source, temporary); !error.isEmpty()) {
        removeTree(temporary);
        return std::unexpected(error);
    }
    // Replace: the old installation steps aside, the copy takes its name, the old one goes.
    const QString aside = temporary + QStringLiteral(".old");
    removeTree(aside);
    if (::rename(QFile::encodeName(destination).constData(), QFile::encodeName(aside).constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        removeTree(temporary);
        return std::unexpected(error);
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(destination).constData());
        removeTree(temporary);
        return std::unexpected(error);
    }
    removeTree(aside);
    return {};
}

bool AppMover::sameTree(const QString& a, const QString& b) {
    const QStringList left = detail_AppMover::entriesBelow(a);
    if (left != detail_AppMover::entriesBelow(b))
        return false;
    for (const QString& relative : left) {
        const QFileInfo x(a + QLatin1Char('/') + relative);
        const QFileInfo y(b + QLatin1Char('/') + relative);
        if (x.isSymLink() || y.isSymLink()) {
            if (x.isSymLink() != y.isSymLink() ||
                detail_AppMover::linkText(x.filePath()) != detail_AppMover::linkText(y.filePath()))
                return false;
            continue;
        }
        if (x.isDir() != y.isDir())
            return false;
        if (x.isDir())
            continue;
        // Only regular files are opened: a pipe would hold the comparison until someone writes.
        if (!x.isFile() || !y.isFile() || x.size() != y.size())
            return false;
        QFile fx(x.filePath());
        QFile fy(y.filePath());
        if (!fx.open(QIODevice::ReadOnly) || !fy.open(QIODevice::ReadOnly))
            return false;
        while (!fx.atEnd())
            if (fx.read(1 << 20) != fy.read(1 << 20))
                return false;
    }
    return true;
}

std::optional<QString> AppMover::removeQuarantine(const QString& path) {
    QStringList items{path};
    const QFileInfo top(path);
    if (top.isDir() && !top.isSymLink())
        for (const QString& relative : detail_AppMover::entriesBelow(path))
            items << path + QLatin1Char('/') + relative;
    for (const QString& item : items) {
        // Links carry no user attributes of their own.
        if (QFileInfo(item).isSymLink())
            continue;
        if (::lremovexattr(QFile::encodeName(item).constData(), kQuarantineAttribute) != 0 &&
            errno != ENODATA)
            return QStringLiteral("%1: %2").arg(item, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return std::nullopt;
}

AppMover::Quarantine AppMover::quarantineState(const QString& path) {
    if (::getxattr(QFile::encodeName(path).constData(), kQuarantineAttribute, nullptr, 0) >= 0)
        return Quarantine::present;
    return errno == ENODATA ? Quarantine::gone : Quarantine::unknown;
}

std::optional<QString> AppMover::deletableOldCopy(const QString& oldCopy, const QString& destination) {
    if (!QFileInfo::exists(destination) || !QFileInfo::exists(oldCopy)) {
        qCWarning(lcInstallLocation).noquote()
            << "Original NICHT gelöscht – Ziel oder Original nicht auffindbar.";
        return std::nullopt;
    }
    if (isSameFile(oldCopy, destination) ||
        canonicalInstallPath(oldCopy).compare(canonicalInstallPath(destination), Qt::CaseInsensitive) == 0) {
        qCWarning(lcInstallLocation).noquote()
            << "Original NICHT gelöscht – es IST die Installation im Programme-Ordner (Alias-Pfad).";
        return std::nullopt;
    }
    return oldCopy;
}

void AppMover::moveIfNeeded(std::function<void(Outcome)> done) {
    const QString bundle = location_.bundlePath();
    if (bundle.isEmpty() || !needsMove(bundle))
        return done(Outcome::stay);
    MoveQuestion question;
    question.message = QCoreApplication::translate("AppMover", "In den Programme-Ordner verschieben?");
    question.informativeText = QCoreApplication::translate(
        "AppMover",
        "Damit sich automatische Updates installieren lassen, muss die App im Programme-Ordner liegen. "
        "Möchtest du sie jetzt dorthin verschieben und neu starten?");
    question.moveButton = QCoreApplication::translate("AppMover", "Verschieben & neu starten");
    question.quitButton = QCoreApplication::translate("AppMover", "Beenden");
    location_.askToMove(question, [this, bundle, done](std::optional<bool> move) {
        if (!move) {
            qCWarning(lcInstallLocation).noquote()
                << "Frage zum Verschieben nicht darstellbar – Start am bisherigen Ort.";
            return done(Outcome::stay);
        }
        if (!*move)
            return done(Outcome::quit);
        done(moveConfirmed(bundle));
    });
}

AppMover::Outcome AppMover::moveConfirmed(const QString& bundle) {
    const QString destination = destinationFor(bundle);
    if (auto copied = copyIntoApplications(bundle, destination); !copied) {
        // Whatever lies at the destination now is not this copy: it is never started.
        qCWarning(lcInstallLocation).noquote()
            << QStringLiteral("Schreiben nach %1 fehlgeschlagen: %2").arg(destination, copied.error());
        return Outcome::stay;
    }
    if (auto error = removeQuarantine(destination))
        qCWarning(lcInstallLocation).noquote() << "Quarantäne-Entfernung fehlgeschlagen:" << *error;
    if (quarantineState(destination) != Quarantine::gone) {
        qCWarning(lcInstallLocation).noquote()
            << "Quarantäne der Programme-Kopie nicht entfernt – kein Relaunch.";
        return Outcome::stay;
    }
    if (!sameTree(bundle, destination)) {
        qCWarning(lcInstallLocation).noquote() << "Programme-Kopie weicht vom Original ab – kein Relaunch.";
        return Outcome::stay;
    }
    if (!location_.relaunch(destination + QLatin1Char('/') + location_.executableName())) {
        qCWarning(lcInstallLocation).noquote() << "Relaunch-Spawn fehlgeschlagen.";
        return Outcome::stay;
    }
    // The running copy goes once the new one is set to start; the process ends right after.
    if (auto old = deletableOldCopy(bundle, destination))
        removeTree(*old);
    return Outcome::relaunched;
}

} // namespace zv
