#pragma once
// A voice-round environment for tests that answers as an empty world: nothing is free, spoken or
// started, the timings are the default ones, and completions come at once with their failure
// value. A test derives from it and answers what its scenario needs.

#include "agent/AgentHoerrunde.h"

namespace zv::test {

struct LeereHoerrundeUmgebung : AgentHoerrunde::Umgebung {
    using Runde = AgentHoerrunde;

    bool pipelineFrei() override { return false; }
    std::optional<QString> sessionName(const AgentInboxItem&) override { return std::nullopt; }
    AgentVorleseUmfang vorleseUmfang() override { return AgentVorleseUmfang::kurz; }
    Duration hoerPause() override { return std::chrono::seconds(4); }
    Duration wartezeit() override { return std::chrono::seconds(10); }
    Duration bedenkzeit() override { return std::chrono::seconds(30); }
    std::optional<QString> sprache(const AgentInboxItem&) override { return std::nullopt; }
    void vorlesen(const QString&, std::optional<QUuid>, std::optional<QString>,
                  std::function<void(bool)> fertig) override {
        fertig(false);
    }
    void vorlesenStoppen() override {}
    bool starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer>) override { return false; }
    void stoppeAufnahme() override {}
    void senden(const AgentInboxItem&, const QString&, std::optional<QString>,
                std::function<void(Runde::Zustellung)> fertig) override {
        fertig(Runde::Zustellung::nicht);
    }
    void zeigePanel(const QUuid&) override {}
    Runde::TerminPtr planen(Duration nach, Job aktion) override {
        return Runde::Termin::aufHauptqueue(nach, std::move(aktion));
    }
    bool gehalten(const QUuid&) override { return false; }
    bool vorlesenVerdraengt() override { return false; }
    bool vonHandInArbeit(const QUuid&) override { return false; }
    std::optional<Duration> restzeit(const QUuid&) override { return std::nullopt; }
    void kiFassung(const AgentInboxItem&, bool, std::optional<QString>,
                   std::function<void(std::optional<QString>)> fertig) override {
        fertig(std::nullopt);
    }
    void kiVorbereiten(const AgentInboxItem&, std::optional<QString>) override {}
    std::optional<QString> pausenEntwurf(const QUuid&) override { return std::nullopt; }
    bool nachholGueltig(const QUuid&) override { return false; }
    void nachholEntfaellt(const QUuid&) override {}
    bool ansageBeginnt() override { return false; }
    void ansageEndet(std::function<void()>) override {}
    void wennAufnahmeBereit(std::function<void()>) override {}
    bool aufnahmeVerdraengt() override { return false; }
    void wennAufnahmeAusfaellt(std::function<void()>) override {}
    bool mikrofonLebt() override { return false; }
    void nachAusgabe(Job aktion) override { aktion(); }
};

} // namespace zv::test
