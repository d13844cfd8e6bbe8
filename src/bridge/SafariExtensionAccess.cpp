#include "bridge/SafariExtensionAccess.h"

#include "agent/wire/BrowserRelayWire.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/ApplicationPaths.h"
#include "platform/safari/SafariServices.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

std::optional<QString> SafariExtensionAccess::appGroupContainerURL(const QString& runtimeDirectory,
                                                                   const QString& groupIdentifier) {
    const std::string path = wire::appGroupContainerPath(QFile::encodeName(runtimeDirectory).toStdString(),
                                                         groupIdentifier.toStdString());
    if (path.empty())
        return std::nullopt;
    const QString folder = QFile::decodeName(QByteArray::fromStdString(path));
    makePrivateDirectory(folder);
    if (!wire::isPrivateFolder(path))
        return std::nullopt;
    return folder;
}

std::optional<QString>
SafariExtensionAccess::safariExtensionBundleIdentifier(const std::optional<QString>& app) {
    if (app == QStringLiteral("at.qelto.zelvan.zodi"))
        return QStringLiteral("at.qelto.zelvan.zodi.safari");
    if (app == QStringLiteral("at.qelto.zelvan.zodi.dev"))
        return QStringLiteral("at.qelto.zelvan.zodi.dev.safari");
    return std::nullopt;
}

bool SafariExtensionAccess::versionSupportsExtension(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const auto number = [&parts](qsizetype i) {
        if (i >= parts.size())
            return 0LL;
        bool ok = false;
        const qlonglong n = parts[i].toLongLong(&ok);
        return ok ? n : 0LL;
    };
    const qlonglong major = number(0);
    const qlonglong minor = number(1);
    return major > 26 || (major == 26 && minor >= 2);
}

bool SafariExtensionAccess::safariSupportsExtension(const SafariServices& safari) {
    const auto version = safari.installedSafariVersion();
    return version && versionSupportsExtension(*version);
}

void SafariExtensionAccess::isEnabled(SafariServices& safari, const QString& extensionIdentifier,
                                      std::function<void(std::optional<bool>)> done) {
    safari.extensionEnabled(extensionIdentifier, std::move(done));
}

bool SafariExtensionAccess::canMessageSafariExtension(const SafariServices& safari) {
    if (!safari.isRunning(QString::fromLatin1(kSafariBundleIdentifier)))
        return false;
    if (safari.isRunning(QString::fromLatin1(kTechnologyPreviewBundleIdentifier)))
        return false;
    const auto browser = safari.defaultBrowserBundleIdentifier();
    return !browser || *browser != QLatin1String(kTechnologyPreviewBundleIdentifier);
}

void SafariExtensionAccess::safariDispatchCompletion(const std::optional<QString>& error) {
    if (!error)
        return;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("web_bridge"),
                         {{QStringLiteral("result"), QStringLiteral("diagnostic")},
                          {QStringLiteral("reason"), QStringLiteral("dispatch_error")},
                          {QStringLiteral("browser"), QStringLiteral("safari")}});
}

bool SafariExtensionSender::sendToSafari(const QByteArray& message) {
    if (!safari_ || !SafariExtensionAccess::canMessageSafariExtension(*safari_))
        return false;
    const QJsonObject userInfo{{QStringLiteral("m"), QString::fromUtf8(message)}};
    safari_->dispatchMessage(QStringLiteral("zv"), QJsonDocument(userInfo).toJson(QJsonDocument::Compact),
                             &SafariExtensionAccess::safariDispatchCompletion);
    return true;
}

} // namespace zv
