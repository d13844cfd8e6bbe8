#include "views/settings/AgentModusPageModel.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "agent/AgentReceiver.h"
#include "agent/AgentVorleser.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/AgentSettings.h"
#include "models/RawValue.h"
#include "models/RelativeTime.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"

#include <QVariantMap>

namespace zv {

namespace detail_AgentModusPageModel {

QVariantMap option(const QString& value, const QString& label) {
    return QVariantMap{{QStringLiteral("option"), value}, {QStringLiteral("label"), label}};
}

template <class E> QVariantList timingRows(const QString& kurz, const QString& normal, const QString& lang) {
    return {option(toRaw(E::kurz), kurz), option(toRaw(E::normal), normal), option(toRaw(E::lang), lang)};
}

} // namespace detail_AgentModusPageModel

QString agentIntegrationStatusText(const AgentIntegrationStatus& status) {
    using Kind = AgentIntegrationStatus::Kind;
    switch (status.kind) {
    case Kind::nichtInstalliert:
        return QObject::tr("Nicht eingerichtet");
    case Kind::installiert:
        return QObject::tr("Aktiv");
    case Kind::deaktiviert:
        return QObject::tr("Eingerichtet, aber deaktiviert");
    case Kind::fehler:
        break;
    }
    return status.text;
}

QString codexIntegrationStatusText(const AgentIntegrationStatus& status, bool frageToolBereit) {
    if (status.kind == AgentIntegrationStatus::Kind::installiert && !frageToolBereit)
        return QObject::tr("Aktiv – Fragen aus Sessions kommen derzeit nicht an");
    return agentIntegrationStatusText(status);
}

QString agentLastMessageText(double storedSeconds, double nowSeconds, const QString& locale) {
    if (!(storedSeconds > 0))
        return QObject::tr("Noch keine Meldung – laufende Sessions einmal neu starten");
    return QObject::tr("Letzte Meldung %1").arg(relativeTimeText(nowSeconds - storedSeconds, locale));
}

AgentModusPageModel::AgentModusPageModel(SettingsStore& settings, UserDefaults& defaults,
                                         ConfirmCenter& confirm, AgentLoopManager* loop,
                                         AgentVorleser* reader)
    : settings_(settings), defaults_(defaults), confirm_(confirm), loop_(loop), reader_(reader) {
    for (const auto signal :
         {&SettingsStore::agentModusAktivChanged, &SettingsStore::agentFertigMitteilungenChanged,
          &SettingsStore::agentFreisprechenChanged, &SettingsStore::agentAutoPauseChanged,
          &SettingsStore::agentStimmeChanged, &SettingsStore::agentVorleseUmfangChanged,
          &SettingsStore::agentHoerWartezeitChanged, &SettingsStore::agentHoerPauseChanged,
          &SettingsStore::agentBedenkzeitChanged, &SettingsStore::agentPanelFolgtSpacesChanged})
        connect(&settings_, signal, this, &AgentModusPageModel::bump);
    if (loop) {
        AgentIntegrations& integrations = loop->integrations();
        connect(&integrations.claude(), &AgentIntegrationInstaller::statusChanged, this,
                &AgentModusPageModel::bump);
        connect(&integrations.codex(), &CodexIntegrationInstaller::statusChanged, this,
                &AgentModusPageModel::bump);
        connect(&integrations.codex(), &CodexIntegrationInstaller::frageToolBereitChanged, this,
                &AgentModusPageModel::bump);
        connect(&integrations.grok(), &GrokIntegrationInstaller::statusChanged, this,
                &AgentModusPageModel::bump);
        connect(&loop->receiver(), &AgentReceiver::empfaengerFehlerChanged, this, &AgentModusPageModel::bump);
    }
}

void AgentModusPageModel::bump() {
    ++revision_;
    Q_EMIT changed();
}

bool AgentModusPageModel::aktiv() const {
    return settings_.agentModusAktiv();
}

void AgentModusPageModel::setAktiv(bool on) {
    settings_.setAgentModusAktiv(on);
}

QVariantList AgentModusPageModel::integrations() const {
    struct Row {
        const char* key;
        QString title;
        AgentIntegrationStatus status;
        QString text;
    };
    std::vector<Row> rows;
    if (loop_) {
        AgentIntegrations& m = loop_->integrations();
        rows = {{"claude_code", tr("Integration Claude Code"), m.claude().status(),
                 agentIntegrationStatusText(m.claude().status())},
                {"codex", tr("Integration Codex"), m.codex().status(),
                 codexIntegrationStatusText(m.codex().status(), m.codex().frageToolBereit())},
                {"grok", tr("Integration Grok Build"), m.grok().status(),
                 agentIntegrationStatusText(m.grok().status())}};
    } else {
        const AgentIntegrationStatus none = AgentIntegrationStatus::nichtInstalliert();
        const QString text = agentIntegrationStatusText(none);
        rows = {{"claude_code", tr("Integration Claude Code"), none, text},
                {"codex", tr("Integration Codex"), none, text},
                {"grok", tr("Integration Grok Build"), none, text}};
    }
    const double now =
        std::chrono::duration<double>(Scheduler::current().wallNow().time_since_epoch()).count();
    const QString locale = toRaw(settings_.uiLanguage());
    QVariantList list;
    for (const Row& row : rows) {
        const bool installed = row.status.kind == AgentIntegrationStatus::Kind::installiert;
        const double stored =
            defaults_.doubleValue(QStringLiteral("agent.letzteMeldung.") + QLatin1String(row.key))
                .value_or(0);
        list.push_back(QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(row.key)},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("status"), row.text},
            {QStringLiteral("installed"), installed},
            {QStringLiteral("lastMessage"),
             installed ? agentLastMessageText(stored, now, locale) : QString()},
        });
    }
    return list;
}

QString AgentModusPageModel::empfaengerFehler() const {
    return loop_ ? loop_->receiver().empfaengerFehler().value_or(QString()) : QString();
}

const QStringList& AgentModusPageModel::switchNames() {
    static const QStringList names{QStringLiteral("agentFertigMitteilungen"),
                                   QStringLiteral("agentFreisprechen"), QStringLiteral("agentAutoPause"),
                                   QStringLiteral("agentPanelFolgtSpaces")};
    return names;
}

bool AgentModusPageModel::flag(const QString& name) const {
    return switchNames().contains(name) && settings_.property(name.toLatin1().constData()).toBool();
}

void AgentModusPageModel::setFlag(const QString& name, bool on) {
    if (switchNames().contains(name))
        settings_.setProperty(name.toLatin1().constData(), on);
}

QString AgentModusPageModel::vorleseUmfang() const {
    return toRaw(settings_.agentVorleseUmfang());
}
QString AgentModusPageModel::hoerWartezeit() const {
    return toRaw(settings_.agentHoerWartezeit());
}
QString AgentModusPageModel::hoerPause() const {
    return toRaw(settings_.agentHoerPause());
}
QString AgentModusPageModel::bedenkzeit() const {
    return toRaw(settings_.agentBedenkzeit());
}
QString AgentModusPageModel::stimme() const {
    return toRaw(settings_.agentStimme());
}

QVariantList AgentModusPageModel::vorleseUmfangRows() {
    using detail_AgentModusPageModel::option;
    return {option(toRaw(AgentVorleseUmfang::kurz), tr("Kurz")),
            option(toRaw(AgentVorleseUmfang::meldung), tr("Nur Meldung"))};
}
QVariantList AgentModusPageModel::hoerWartezeitRows() {
    return detail_AgentModusPageModel::timingRows<AgentHoerWartezeit>(tr("Kurz (5 s)"), tr("Normal (10 s)"),
                                                                      tr("Lang (15 s)"));
}
QVariantList AgentModusPageModel::hoerPauseRows() {
    return detail_AgentModusPageModel::timingRows<AgentHoerPause>(tr("Kurz (2 s)"), tr("Normal (4 s)"),
                                                                  tr("Lang (7 s)"));
}
QVariantList AgentModusPageModel::bedenkzeitRows() {
    return detail_AgentModusPageModel::timingRows<AgentBedenkzeit>(tr("Kurz (15 s)"), tr("Normal (30 s)"),
                                                                   tr("Lang (45 s)"));
}
QVariantList AgentModusPageModel::stimmeRows() {
    using detail_AgentModusPageModel::option;
    return {option(toRaw(AgentStimme::weiblich1), tr("Weiblich 1")),
            QVariantMap{{QStringLiteral("divider"), true}},
            QVariantMap{{QStringLiteral("hinweis"), tr("Weitere Stimmen folgen")}}};
}

void AgentModusPageModel::setVorleseUmfang(const QString& raw) {
    if (const auto value = fromRaw<AgentVorleseUmfang>(raw))
        settings_.setAgentVorleseUmfang(*value);
}
void AgentModusPageModel::setHoerWartezeit(const QString& raw) {
    if (const auto value = fromRaw<AgentHoerWartezeit>(raw))
        settings_.setAgentHoerWartezeit(*value);
}
void AgentModusPageModel::setHoerPause(const QString& raw) {
    if (const auto value = fromRaw<AgentHoerPause>(raw))
        settings_.setAgentHoerPause(*value);
}
void AgentModusPageModel::setBedenkzeit(const QString& raw) {
    if (const auto value = fromRaw<AgentBedenkzeit>(raw))
        settings_.setAgentBedenkzeit(*value);
}
void AgentModusPageModel::setStimme(const QString& raw) {
    if (const auto value = fromRaw<AgentStimme>(raw))
        settings_.setAgentStimme(*value);
}

void AgentModusPageModel::shown() {
    ticker_.cancel();
    bump();
    ticker_ = Scheduler::current().every(MainQueue::instance(), std::chrono::seconds(kRefreshSeconds),
                                         std::chrono::seconds(1), [self = QPointer(this)] {
                                             if (self)
                                                 self->bump();
                                         });
}

void AgentModusPageModel::hidden() {
    ticker_.cancel();
}

void AgentModusPageModel::requestRemoval() {
    ConfirmRequest request;
    request.title = tr("Integration entfernen?");
    request.message = tr("Der Agent-Modus wird abgeschaltet, die Integration bei Claude Code, Codex und Grok "
                         "abgemeldet und die gesammelten Meldungen gelöscht.");
    ConfirmRequest::Action remove;
    remove.label = tr("Entfernen");
    remove.role = ConfirmRequest::Action::Role::destructive;
    remove.handler = [self = QPointer(this)] {
        if (!self)
            return;
        self->settings_.setAgentModusAktiv(false);
        if (self->loop_)
            self->loop_->integrationEntfernenNachAbschalten();
    };
    request.actions.push_back(std::move(remove));
    request.cancelLabel = tr("Abbrechen");
    confirm_.raise(std::move(request));
}

void AgentModusPageModel::openPanel() {
    if (loop_)
        loop_->panelActions().panelOeffnen();
}

void AgentModusPageModel::playVoiceSample() {
    if (reader_)
        reader_->stimmprobe();
}

} // namespace zv
