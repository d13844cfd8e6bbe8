#include "views/settings/TesterPageModel.h"

#include "agent/AgentVorleser.h"
#include "audio/AudioInputDevices.h"
#include "components/SettingMarks.h"
#include "devices/DictationDeviceController.h"
#include "diagnostics/FreisprechSonde.h"
#include "foundation/MainQueue.h"
#include "foundation/Plural.h"
#include "models/ContentModule.h"
#include "models/DictationCommand.h"
#include "models/DictationShortcut.h"
#include "models/DisplayEnums.h"
#include "models/RawValue.h"
#include "platform/audio/SoundServer.h"
#include "shell/UpdaterController.h"
#include "stores/SettingID.h"
#include "stores/SettingsStore.h"

#include <QQmlEngine>
#include <QVariant>
#include <algorithm>

namespace zv {

namespace detail_TesterPageModel {

QVariantMap option(const QString& value, const QString& label) {
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace detail_TesterPageModel

TesterPageModel::TesterPageModel(SettingsStore& settings, SettingMarks& marks, const LoginItem& loginItem,
                                 UpdaterController* updater, DictationDeviceController* devices,
                                 HandsFreeProbes& probes)
    : settings_(settings), loginItem_(loginItem), updater_(updater), devices_(devices), probes_(probes) {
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
        QStringLiteral("removeFillerWords"),
        QStringLiteral("horizontalCloseCollapse"),
        QStringLiteral("restoreClipboardAfterPaste"),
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

QVariantList TesterPageModel::commandGroups() {
    QVariantList groups;
    for (const DictationCommandGroup& group : DictationCommandGroup::all()) {
        QString heading;
        switch (group.category) {
        case DictationCommandCategory::satzzeichen:
            heading = tr("Satzzeichen");
            break;
        case DictationCommandCategory::striche:
            heading = tr("Striche");
            break;
        case DictationCommandCategory::klammern:
            heading = tr("Klammern & Anführung");
            break;
        case DictationCommandCategory::symbole:
            heading = tr("Symbole");
            break;
        case DictationCommandCategory::umbruch:
            heading = tr("Umbruch & Leerraum");
            break;
        }
        QVariantList commands;
        for (const DictationCommandSpec& command : group.commands)
            commands << QVariantMap{
                {QStringLiteral("id"), command.id},
                {QStringLiteral("name"), command.name},
                {QStringLiteral("symbol"), command.symbol},
                {QStringLiteral("english"), command.phrasesEN.join(QStringLiteral(" · "))}};
        groups << QVariantMap{{QStringLiteral("heading"), heading}, {QStringLiteral("commands"), commands}};
    }
    return groups;
}

bool TesterPageModel::commandEnabled(const QString& id) const {
    return !settings_.disabledCommands().contains(id);
}

void TesterPageModel::setCommandEnabled(const QString& id, bool on) {
    QSet<QString> disabled = settings_.disabledCommands();
    if (on)
        disabled.remove(id);
    else
        disabled.insert(id);
    settings_.setDisabledCommands(disabled);
}

void TesterPageModel::enableAllCommands() {
    settings_.setDisabledCommands({});
}

void TesterPageModel::disableAllCommands() {
    QSet<QString> all;
    for (const DictationCommandSpec& command : DictationCommandSpec::all())
        all.insert(command.id);
    settings_.setDisabledCommands(all);
}

QStringList TesterPageModel::fillerWords() const {
    return settings_.fillerWords();
}

void TesterPageModel::setFillerWords(const QStringList& words) {
    settings_.setFillerWords(words);
}

QString TesterPageModel::statusLabelMode() const {
    return toRaw(settings_.statusLabelMode());
}

QVariantList TesterPageModel::statusLabelModeOptions() {
    using detail_TesterPageModel::option;
    return {option(QStringLiteral("instant"), tr("sofort")),
            option(QStringLiteral("delayed"), tr("verzögert")), option(QStringLiteral("hidden"), tr("nie"))};
}

void TesterPageModel::setStatusLabelMode(const QString& mode) {
    if (const std::optional<StatusLabelMode> value = fromRaw<StatusLabelMode>(mode))
        settings_.setStatusLabelMode(*value);
}

double TesterPageModel::statusLabelDelay() const {
    return settings_.statusLabelDelay();
}

void TesterPageModel::setStatusLabelDelay(double seconds) {
    settings_.setStatusLabelDelay(std::clamp(seconds, 0.1, 2.0));
}

double TesterPageModel::clipboardRestoreDelay() const {
    return settings_.clipboardRestoreDelay();
}

void TesterPageModel::setClipboardRestoreDelay(double seconds) {
    settings_.setClipboardRestoreDelay(std::clamp(seconds, 0.25, 2.0));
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
    return plural(count, tr("%1 Einstellung weicht vom Standard ab."),
                  tr("%1 Einstellungen weichen vom Standard ab."));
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
    Q_EMIT diagnosticsRequested();
}

void TesterPageModel::checkForUpdates() {
    if (updater_)
        updater_->checkForUpdates();
}

void TesterPageModel::resetOnboarding() {
    settings_.resetOnboarding();
}

FreisprechSonde* TesterPageModel::makeProbe(QObject* card) {
    FreisprechSonde* probe = probes_.makeProbe(card);
    // The card owns it: it goes away with the card, never with the script engine's collection.
    if (probe)
        QQmlEngine::setObjectOwnership(probe, QQmlEngine::CppOwnership);
    return probe;
}

namespace detail_TesterPageModel {

// The probe's surroundings on this page: the interface language, the devices and the reader-aloud
// of agent mode. The default output is the one the sound server last told (shared by the probes of
// one page); asked again with each snapshot.
class ProbeSurroundings final : public SondenUmfeld {
public:
    ProbeSurroundings(HandsFreeProbeSources sources,
                      std::shared_ptr<std::optional<SondenGeraet>> defaultOutput)
        : sources_(std::move(sources)), defaultOutput_(std::move(defaultOutput)) {
        refreshOutput();
    }

    QString sprache() const override {
        return sources_.settings ? toRaw(sources_.settings->uiLanguage()) : QString();
    }
    std::optional<SondenGeraet> standardGeraet(bool ausgang) override {
        if (ausgang) {
            const std::optional<SondenGeraet> last = *defaultOutput_;
            refreshOutput();
            return last;
        }
        AudioInputDevices* devices = sources_.inputDevices;
        const std::optional<QString> uid = devices ? devices->defaultInputUID() : std::nullopt;
        if (!uid)
            return std::nullopt;
        for (const AudioInputDevice& device : devices->inputDevices()) {
            if (device.uid == *uid)
                return SondenGeraet{device.name, std::nullopt};
        }
        return SondenGeraet{};
    }
    // The probe's test sentence is read by the reader-aloud of agent mode.
    void vorlesen(const QString& text) override {
        if (sources_.reader)
            sources_.reader->vorlesen(text, std::nullopt, std::nullopt, nullptr);
    }
    void vorlesenStoppen() override {
        if (sources_.reader)
            sources_.reader->stoppen();
    }

private:
    void refreshOutput() {
        if (!sources_.soundServer)
            return;
        sources_.soundServer->sinks(
            MainQueue::instance(), [defaultOutput = defaultOutput_](SoundResult<SoundSinks> sinks) {
                if (!sinks)
                    return;
                const SoundSink* sink = sinks->defaultDevice();
                *defaultOutput =
                    sink ? std::optional<SondenGeraet>(SondenGeraet{sink->name, std::nullopt}) : std::nullopt;
            });
    }

    const HandsFreeProbeSources sources_;
    // Shared with a sound server answer that may arrive after the probe is gone.
    const std::shared_ptr<std::optional<SondenGeraet>> defaultOutput_;
};

} // namespace detail_TesterPageModel

LiveHandsFreeProbes::LiveHandsFreeProbes(HandsFreeProbeSources sources)
    : sources_(std::move(sources)), defaultOutput_(std::make_shared<std::optional<SondenGeraet>>()) {}

FreisprechSonde* LiveHandsFreeProbes::makeProbe(QObject* card) {
    FreisprechSonde::Umgebung umgebung;
    umgebung.erkenner = sources_.recognizer;
    umgebung.aufnahme = sources_.capture;
    umgebung.umfeld = std::make_unique<detail_TesterPageModel::ProbeSurroundings>(sources_, defaultOutput_);
    return new FreisprechSonde(std::move(umgebung), card);
}

} // namespace zv
