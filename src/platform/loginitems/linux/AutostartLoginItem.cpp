#include "platform/loginitems/linux/AutostartLoginItem.h"

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcLoginItem, "at.qelto.zelvan.zodi.LoginItem")

namespace detail_AutostartLoginItem {
// An autostart entry is a few lines; one far larger is no entry of ours.
constexpr qint64 kEntryLimit = qint64(64) << 10;
} // namespace detail_AutostartLoginItem

AutostartLoginItem::AutostartLoginItem()
    : AutostartLoginItem(defaultEntryPath(AppInfo::current().bundleIdentifier),
                         QCoreApplication::applicationFilePath(), QStringLiteral("ZelvanVoice")) {}

AutostartLoginItem::AutostartLoginItem(QString entryPath, QString executablePath, QString displayName)
    : entryPath_(std::move(entryPath)), executablePath_(std::move(executablePath)),
      displayName_(std::move(displayName)) {}

QString AutostartLoginItem::defaultEntryPath(const QString& identifier) {
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = ApplicationPaths().homeDirectory() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + identifier + QStringLiteral(".desktop");
}

std::optional<QString> AutostartLoginItem::quotedExecArgument(const QString& path) {
    // Control characters cannot be carried through an Exec line.
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        // Exec quoting escapes these with a backslash; the string-value rule then doubles that backslash.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\"); // escaped for Exec, then each backslash for the string value
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

bool AutostartLoginItem::isEnabled() const {
    // The desktop follows a link to the entry, and so does this; a pipe or a device in the entry's
    // place starts nothing.
    const auto bytes =
        readRegularFile(entryPath_, detail_AutostartLoginItem::kEntryLimit, LinkPolicy::follow);
    if (!bytes) {
        if (bytes.error() != FileError::NotFound)
            qCWarning(lcLoginItem).noquote()
                << QStringLiteral("Autostart-Eintrag %1 nicht lesbar (%2) – gilt als aus.")
                       .arg(entryPath_, describe(bytes.error()));
        return false;
    }
    const QList<QByteArray> lines = bytes->split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool AutostartLoginItem::setEnabled(bool enabled) {
    if (!enabled) {
        if (!QFileInfo::exists(entryPath_))
            return true;
        return QFile::remove(entryPath_);
    }
    const auto exec = quotedExecArgument(executablePath_);
    if (!exec || executablePath_.isEmpty())
        return false;
    if (!makePrivateDirectory(QFileInfo(entryPath_).absolutePath()))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(displayName_, *exec);
    return writeFileAtomically(entryPath_, entry.toUtf8()).has_value();
}

} // namespace zv
