#pragma once
// What the agent loop's own files share: the clock its deadlines are kept on and the body of a
// final reply to the companion.

#include "agent/AgentLoopManager.h"
#include "foundation/Scheduler.h"

#include <QJsonObject>

namespace zv::detail_AgentLoopManager {

// Nanoseconds on the continuous clock (it goes on while the machine sleeps).
inline quint64 jetztNs() {
    return quint64(Scheduler::current().clock().continuous().count());
}

// A reply's body: its status, why (none without `reason`) and whether the companion may retry.
inline QJsonObject koerper(const char* status, const char* reason, const char* retry) {
    QJsonObject body{{QStringLiteral("status"), QLatin1String(status)},
                     {QStringLiteral("channel"), QStringLiteral("mac_text")},
                     {QStringLiteral("retry"), QLatin1String(retry)}};
    if (reason)
        body.insert(QStringLiteral("reason"), QLatin1String(reason));
    return body;
}

} // namespace zv::detail_AgentLoopManager

namespace zv {

// What the voice round asks of the world, answered from the loop that owns the round.
class AgentLoopManager::Rundenumgebung final : public AgentHoerrunde::Umgebung {
public:
    explicit Rundenumgebung(AgentLoopManager& manager) : m_(manager) {}

    bool pipelineFrei() override;
    std::optional<QString> sessionName(const AgentInboxItem& item) override;
    AgentVorleseUmfang vorleseUmfang() override;
    Duration hoerPause() override;
    Duration wartezeit() override;
    Duration bedenkzeit() override;
    std::optional<QString> sprache(const AgentInboxItem& item) override;
    void vorlesen(const QString& text, std::optional<QUuid> itemId, std::optional<QString> sprache,
                  std::function<void(bool)> fertig) override;
    void vorlesenStoppen() override;
    bool starteAufnahme(AgentDiktat::Aufnahme aufnahme) override;
    void stoppeAufnahme() override;
    void senden(const AgentInboxItem& item, const QString& text, std::optional<QString> choiceId,
                std::function<void(AgentHoerrunde::Zustellung)> fertig) override;
    void zeigePanel(const QUuid& id) override;
    AgentHoerrunde::TerminPtr planen(Duration nach, std::function<void()> aktion) override;
    bool gehalten(const QUuid& id) override;
    bool vorlesenVerdraengt() override;
    bool vonHandInArbeit(const QUuid& id) override;
    std::optional<Duration> restzeit(const QUuid& id) override;
    void kiFassung(const AgentInboxItem& item, bool mehr, std::optional<QString> sprache,
                   std::function<void(std::optional<QString>)> fertig) override;
    void kiVorbereiten(const AgentInboxItem& item, std::optional<QString> sprache) override;
    std::optional<QString> pausenEntwurf(const QUuid& id) override;
    bool nachholGueltig(const QUuid& id) override;
    void nachholEntfaellt(const QUuid& id) override;
    bool ansageBeginnt() override;
    void ansageEndet(std::function<void()> aktion) override;
    void wennAufnahmeBereit(std::function<void()> aktion) override;
    bool aufnahmeVerdraengt() override;
    void wennAufnahmeAusfaellt(std::function<void()> aktion) override;
    bool mikrofonLebt() override;
    void nachAusgabe(std::function<void()> aktion) override;

private:
    AgentLoopManager& m_;
};

} // namespace zv
