#include "views/AppBlockedOverlayModel.h"

#include "components/Links.h"
#include "shell/UpdaterController.h"

#include "networking/AppCompatibilityGate.h"

#include <QCoreApplication>

namespace zv {

namespace detail_AppBlockedOverlayModel {
QString tr(const char* text) {
    return QCoreApplication::translate("AppBlockedOverlay", text);
}
} // namespace detail_AppBlockedOverlayModel

AppBlockedOverlayModel::AppBlockedOverlayModel(AppCompatibilityGate* gate, QString appDisplayName,
                                               std::optional<QUrl> startPage, RequiredUpdateInstall& updates,
                                               ExternalOpener& opener)
    : gate_(gate), appDisplayName_(std::move(appDisplayName)), startPage_(std::move(startPage)),
      updates_(updates), opener_(opener) {
    if (!gate_)
        return;
    connect(gate_, &AppCompatibilityGate::isBlockedChanged, this, [this](bool blocked) {
        // A card that comes on screen starts idle.
        if (blocked)
            setState(false, false);
        Q_EMIT shownChanged();
    });
    connect(gate_, &AppCompatibilityGate::requiredVersionChanged, this,
            &AppBlockedOverlayModel::shownChanged);
}

AppBlockedOverlayModel::~AppBlockedOverlayModel() = default;

QString AppBlockedOverlayModel::titleFor(const QString& appDisplayName) {
    return QCoreApplication::translate("AppBlockedOverlay", "%1 ist nicht mehr kompatibel")
        .arg(appDisplayName);
}

QString AppBlockedOverlayModel::messageFor(const QString& appDisplayName,
                                           const std::optional<QString>& requiredVersion) {
    using detail_AppBlockedOverlayModel::tr;
    // One substitution pass: a version text is never read as a placeholder.
    if (requiredVersion)
        return QCoreApplication::translate(
                   "AppBlockedOverlay",
                   "Bitte aktualisiere auf Version %1 oder neuer, um %2 weiter zu nutzen.")
            .arg(*requiredVersion, appDisplayName);
    return QCoreApplication::translate("AppBlockedOverlay",
                                       "Bitte aktualisiere auf die neueste Version, um %1 weiter zu nutzen.")
        .arg(appDisplayName);
}

bool AppBlockedOverlayModel::shown() const {
    return gate_ && gate_->isBlocked();
}

QString AppBlockedOverlayModel::message() const {
    return messageFor(appDisplayName_, gate_ ? gate_->requiredVersion() : std::nullopt);
}

QString AppBlockedOverlayModel::dictationNotice() const {
    return QCoreApplication::translate("AppBlockedOverlay",
                                       "Ein Diktat läuft gerade – beende es zuerst und klick dann erneut.");
}

void AppBlockedOverlayModel::installUpdate() {
    if (checking_)
        return;
    setState(true, false);
    updates_.installRequiredUpdateNow();
}

void AppBlockedOverlayModel::installFellBack() {
    setState(false, blockedByDictation_);
    // The site opens only while the app is still blocked.
    if (shown() && startPage_)
        opener_.openExternal(*startPage_);
}

void AppBlockedOverlayModel::installBlocked() {
    setState(false, true);
}

void AppBlockedOverlayModel::setState(bool checking, bool blockedByDictation) {
    if (checking_ == checking && blockedByDictation_ == blockedByDictation)
        return;
    checking_ = checking;
    blockedByDictation_ = blockedByDictation;
    Q_EMIT stateChanged();
}

} // namespace zv
