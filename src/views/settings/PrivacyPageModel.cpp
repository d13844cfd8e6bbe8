#include "views/settings/PrivacyPageModel.h"

#include "foundation/MainQueue.h"
#include "models/ContentModule.h"
#include "models/RetentionOrder.h"
#include "shell/PrivacyPanes.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"

namespace zv {

bool anyModuleHasOwnRetention() {
    for (const ContentModule& module : ContentModule::all()) {
        if (module.hasOwnRetention)
            return true;
    }
    return false;
}

bool moduleRetentionExceptionApplies(const SettingsStore& settings) {
    const ModuleRetentionMap& choices = settings.moduleRetention();
    for (const ContentModule& module : ContentModule::all()) {
        if (!module.hasOwnRetention)
            continue;
        const auto it = choices.constFind(module.slug);
        if (it == choices.constEnd() || std::holds_alternative<RetentionExplicit>(*it))
            return true;
    }
    return false;
}

PrivacyPageModel::PrivacyPageModel(SettingsStore& settings, ConfirmCenter& confirm)
    : settings_(settings), confirm_(confirm) {
    connect(&settings_, &SettingsStore::transcriptRetentionChanged, this,
            &PrivacyPageModel::retentionChanged);
    connect(&settings_, &SettingsStore::fieldContextEnabledChanged, this,
            &PrivacyPageModel::fieldContextEnabledChanged);
}

QString PrivacyPageModel::retention() const {
    return toRaw(settings_.transcriptRetention());
}

QVariantList PrivacyPageModel::retentionRows() const {
    QVariantList rows;
    for (const HistoryRetention r :
         {HistoryRetention::unlimited, HistoryRetention::oneDay, HistoryRetention::sevenDays,
          HistoryRetention::thirtyDays, HistoryRetention::immediate})
        rows.push_back(
            QVariantMap{{QStringLiteral("option"), toRaw(r)}, {QStringLiteral("label"), title(r)}});
    return rows;
}

bool PrivacyPageModel::fieldContextEnabled() const {
    return settings_.fieldContextEnabled();
}

void PrivacyPageModel::chooseRetention(const QString& raw) {
    const std::optional<HistoryRetention> to = fromRaw<HistoryRetention>(raw);
    if (!to || *to == settings_.transcriptRetention())
        return;
    MainQueue::instance().async([self = QPointer<PrivacyPageModel>(this), value = *to] {
        if (self)
            self->decide(value);
    });
}

void PrivacyPageModel::decide(HistoryRetention to) {
    const HistoryRetention from = settings_.transcriptRetention();
    switch (retentionChange(from, to)) {
    case RetentionChange::none:
        return;
    case RetentionChange::write:
        settings_.setTranscriptRetention(to);
        return;
    case RetentionChange::confirmAutoDelete:
    case RetentionChange::confirmNoLocal:
        break;
    }
    ConfirmRequest request;
    request.title = generalRetentionConfirmTitle(to);
    request.message = generalRetentionConfirmMessage(to, moduleRetentionExceptionApplies(settings_));
    ConfirmRequest::Action activate;
    activate.label = tr("Aktivieren");
    activate.role = ConfirmRequest::Action::Role::destructive;
    activate.handler = [settings = QPointer<SettingsStore>(&settings_), to] {
        if (settings)
            settings->setTranscriptRetention(to);
    };
    request.actions.push_back(std::move(activate));
    request.cancelLabel = tr("Abbrechen");
    confirm_.raise(std::move(request));
}

void PrivacyPageModel::setFieldContextEnabled(bool enabled) {
    settings_.setFieldContextEnabled(enabled);
}

PermissionsModel::PermissionsModel(PermissionAccess& access) : access_(access) {
    refreshStatus();
}

void PermissionsModel::begin() {
    ++*generation_;
    requestingMic_ = false;
    refreshStatus();
    Q_EMIT changed();
}

void PermissionsModel::refreshStatus() {
    const MicrophoneAuthorization mic = access_.microphoneStatus();
    const bool ax = access_.accessibilityTrusted();
    if (mic == micStatus_ && ax == axGranted_)
        return;
    micStatus_ = mic;
    axGranted_ = ax;
    Q_EMIT changed();
}

void PermissionsModel::requestMicrophoneAccess() {
    if (requestingMic_)
        return;
    requestingMic_ = true;
    Q_EMIT changed();
    access_.requestMicrophone([self = QPointer<PermissionsModel>(this), generation = *generation_] {
        if (!self || *self->generation_ != generation)
            return;
        self->requestingMic_ = false;
        Q_EMIT self->changed();
        self->refreshStatus();
    });
}

void PermissionsModel::openMicrophoneSettings() {
    access_.openMicrophoneSettings();
}

void PermissionsModel::requestAccessibilityAccess() {
    access_.requestAccessibility();
}

} // namespace zv
