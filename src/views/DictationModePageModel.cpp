#include "views/DictationModePageModel.h"

#include "foundation/UserDefaults.h"
#include "models/EditCommand.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace zv {

namespace detail_DictationModePageModel {

QString tr(const char* text) {
    return QCoreApplication::translate("DiktierstilView", text);
}

} // namespace detail_DictationModePageModel

QStringList conflictingTriggers(const QStringList& quickTriggers, const QStringList& dialogTriggers) {
    QStringList kept;
    for (const QStringList* list : {&quickTriggers, &dialogTriggers}) {
        for (const QString& trigger : *list) {
            if (EditCommandSpec::lookup(trigger))
                kept.push_back(trigger);
        }
    }
    return kept;
}

QString triggerConflictNotice(const QStringList& triggers) {
    QStringList quoted;
    const QLocale locale;
    for (const QString& trigger : triggers)
        quoted.push_back(locale.quoteString(trigger));
    return QCoreApplication::translate(
               "DiktierstilView",
               "Dein Weckwort %1 ist auch ein Diktierbefehl – bei aktiven Edit-Befehlen gewinnt der Befehl.")
        .arg(quoted.join(QStringLiteral(", ")));
}

DictationModePageModel::DictationModePageModel(SettingsStore& settings,
                                               std::shared_ptr<UserDefaults> defaults)
    : settings_(settings), defaults_(std::move(defaults)) {
    connect(&settings_, &SettingsStore::directOutputChanged, this, &DictationModePageModel::liveChanged);
    connect(&settings_, &SettingsStore::voiceEditCommandsChanged, this,
            &DictationModePageModel::voiceEditChanged);
    connect(&settings_, &SettingsStore::translationEnabledChanged, this,
            &DictationModePageModel::translationEnabledChanged);
    connect(&settings_, &SettingsStore::testerUIActiveChanged, this,
            &DictationModePageModel::testerUIActiveChanged);
}

bool DictationModePageModel::live() const {
    return settings_.directOutput();
}

bool DictationModePageModel::voiceEdit() const {
    return settings_.voiceEditCommands();
}

void DictationModePageModel::setVoiceEdit(bool on) {
    settings_.setVoiceEditCommands(on);
}

bool DictationModePageModel::translationEnabled() const {
    return settings_.translationEnabled();
}

bool DictationModePageModel::testerUIActive() const {
    return settings_.testerUIActive();
}

void DictationModePageModel::pick(bool live) {
    settings_.setDirectOutput(live);
}

void DictationModePageModel::openCommandReference() {
    Q_EMIT commandReferenceRequested();
}

std::optional<QString> DictationModePageModel::refreshConflictNotice(const std::optional<QString>& shown) {
    if (!settings_.voiceEditCommands())
        return std::nullopt;
    if (!defaults_ || defaults_->boolValue(kConflictShownKey).value_or(false))
        return shown;
    const QStringList triggers = conflictingTriggers(settings_.quickTriggers(), settings_.dialogTriggers());
    if (triggers.isEmpty())
        return shown;
    defaults_->setBool(kConflictShownKey, true);
    return triggerConflictNotice(triggers);
}

void DictationModePageState::setModel(DictationModePageModel* model) {
    if (model_ == model)
        return;
    disconnect(watch_);
    model_ = model;
    Q_EMIT modelChanged();
}

void DictationModePageState::appeared() {
    if (!model_)
        return;
    refresh();
    disconnect(watch_);
    watch_ =
        connect(model_, &DictationModePageModel::voiceEditChanged, this, &DictationModePageState::refresh);
}

void DictationModePageState::refresh() {
    if (!model_)
        return;
    auto notice = model_->refreshConflictNotice(notice_);
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    Q_EMIT conflictNoticeChanged();
}

} // namespace zv
