#include "views/settings/TesterPageModel.h"

#include "components/SettingMarks.h"
#include "devices/DictationDeviceController.h"
#include "diagnostics/FreisprechSonde.h"
#include "models/ContentModule.h"
#include "models/DictationShortcut.h"
#include "models/RawValue.h"
#include "shell/UpdaterController.h"
#include "stores/SettingID.h"
#include "stores/SettingsStore.h"

#include <QQmlEngine>
#include <QVariant>

namespace zv {

namespace detail_TesterPageModel {

QVariantMap option(const QString& value, const QString& label) {
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace detail_TesterPageModel

TesterPageModel::TesterPageModel(SettingsStore& settings, SettingMarks& marks, const LoginItem& loginItem,
                                 UpdaterController* updater, DictationDeviceController* devices, Hooks hooks)
    : settings_(settings), loginItem_(loginItem), updater_(updater), devices_(devices),
      hooks_(std::move(hooks)) {
    auto bump = [this] {
        ++revision_;
        Q_EMIT changed();
    };
    connect(&marks, &SettingMarks::changed, this, bump);
    if (devices)
        connect(devices, &DictationDeviceController::isConnectedChanged, this, bump);
    if (updater)
        connect(updater, &UpdaterController::manualCheckChanged, this, &TesterPageModel::updateChanged);
}

const QStringList& TesterPageModel::switchNames() {
    static const QStringList names{
        QStringLiteral("testerViewAsUser"),
        QStringLiteral("multilingual"),
        QStringLiteral("testerShadowCompare"),
        QStringLiteral("testerKeepEngineMarks"),
        QStringLiteral("appContextDetection"),
        QStringLiteral("spaceAfterInsert"),
        QStringLiteral("lowercaseOutput"),
        QStringLiteral("testerAnchorFocusReturn"),
        QStringLiteral("testerShowLiveAnnouncements"),
        QStringLiteral("testerHistoryDetails"),
        QStringLiteral("historyFullText"),
        QStringLiteral("liveTextPreview"),
        QStringLiteral("forceWelcomeBanner"),
    };
    return names;
}

bool TesterPageModel::flag(const QString& name) const {
    if (!switchNames().contains(name))
        return false;
    return settings_.property(name.toLatin1().constData()).toBool();
}

void TesterPageModel::setFlag(const QString& name, bool on) {
    if (switchNames().contains(name))
        settings_.setProperty(name.toLatin1().constData(), on);
}

bool TesterPageModel::testerViewAsUser() const {
    return settings_.testerViewAsUser();
}

QStringList TesterPageModel::summaryLines() const {
    QStringList slugs;
    for (const ContentModule& module : ContentModule::all())
        slugs << module.slug;
    const bool devices = devices_ && devices_->isConnected();
    QStringList lines;
    for (const SettingID& id :
         SettingID::modifiedSettings(slugs, slugs, devices, true, true, settings_, loginItem_)) {
        const SettingID::DisplayLabel label = id.displayLabel();
        lines << label.title + QStringLiteral(" · ") + label.section;
    }
    return lines;
}

QString TesterPageModel::summaryText() const {
    const int count = deviationCount();
    if (count == 0)
        return tr("Alle Einstellungen stehen auf dem Standard.");
    if (count == 1)
        return tr("1 Einstellung weicht vom Standard ab.");
    return tr("%1 Einstellungen weichen vom Standard ab.").arg(count);
}

QString TesterPageModel::triggerMode() const {
    return toRaw(settings_.triggerMode());
}

QVariantList TesterPageModel::triggerModeOptions() {
    using detail_TesterPageModel::option;
    return {option(QStringLiteral("hold"), tr("Halten")), option(QStringLiteral("toggle"), tr("Umschalten")),
            option(QStringLiteral("hybrid"), tr("Hybrid"))};
}

void TesterPageModel::setTriggerMode(const QString& mode) {
    if (const std::optional<TriggerMode> value = fromRaw<TriggerMode>(mode))
        settings_.setTriggerMode(*value);
}

QString TesterPageModel::sttEngine() const {
    return settings_.testerSttEngine();
}

QVariantList TesterPageModel::sttEngineOptions() {
    using detail_TesterPageModel::option;
    QVariantList options{option(QString(), tr("Automatisch"))};
    for (const QString& digit : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        options << option(digit, tr("Engine %1").arg(digit));
    return options;
}

void TesterPageModel::setSttEngine(const QString& engine) {
    if (engine.isEmpty() || engine == QLatin1String("1") || engine == QLatin1String("2") ||
        engine == QLatin1String("3"))
        settings_.setTesterSttEngine(engine);
}

bool TesterPageModel::updateChecking() const {
    return updater_ &&
           std::holds_alternative<UpdaterController::ManualCheck::Checking>(updater_->manualCheck());
}

QString TesterPageModel::updateStatus() const {
    using Check = UpdaterController::ManualCheck;
    if (!updater_)
        return {};
    const UpdaterController::ManualCheckState& state = updater_->manualCheck();
    if (std::holds_alternative<Check::Checking>(state))
        return tr("Suche nach Updates …");
    if (std::holds_alternative<Check::UpToDate>(state))
        return tr("Du nutzt die neueste Version.");
    if (const auto* found = std::get_if<Check::FoundDownloading>(&state)) {
        if (found->version)
            return tr("Update %1 wird geladen – sobald es bereit ist, erscheint im Hauptfenster der Hinweis "
                      "zum "
                      "Installieren.")
                .arg(*found->version);
        return tr("Ein Update wird geladen – sobald es bereit ist, erscheint im Hauptfenster der Hinweis zum "
                  "Installieren.");
    }
    if (const auto* failed = std::get_if<Check::Failed>(&state))
        return failed->message;
    return {};
}

void TesterPageModel::sendDiagnostics() {
    if (hooks_.sendDiagnostics)
        hooks_.sendDiagnostics();
}

void TesterPageModel::checkForUpdates() {
    if (updater_)
        updater_->checkForUpdates();
}

void TesterPageModel::resetOnboarding() {
    settings_.resetOnboarding();
}

FreisprechSonde* TesterPageModel::makeProbe(QObject* card) {
    FreisprechSonde* probe = hooks_.makeProbe ? hooks_.makeProbe(card) : nullptr;
    // The card owns it: it goes away with the card, never with the script engine's collection.
    if (probe)
        QQmlEngine::setObjectOwnership(probe, QQmlEngine::CppOwnership);
    return probe;
}

} // namespace zv
