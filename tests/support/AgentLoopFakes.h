#pragma once
// The agent loop's dictation and panel for tests: each forwards to the fake a test puts in `ziel`
// (it may do so mid-test) and answers as an absent controller or panel while there is none.

#include "agent/AgentDienstZugang.h"
#include "agent/AgentLoopAnschluesse.h"
#include "diagnostics/TelemetrySink.h"

#include <memory>
#include <vector>

namespace zv::test {

struct AgentDiktatWeiche final : AgentDiktat {
    std::shared_ptr<AgentDiktat> ziel;

    void verbinden(std::shared_ptr<AgentDiktat> diktat) { ziel = std::move(diktat); }
    bool vorhanden() const override { return ziel && ziel->vorhanden(); }
    bool kannAufnahmeStarten() const override { return ziel && ziel->kannAufnahmeStarten(); }
    bool rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> hoerer, bool funkAusgabeOffen) override {
        return ziel && ziel->rundenAufnahmeStarten(std::move(hoerer), funkAusgabeOffen);
    }
    void aufnahmeStoppen() override {
        if (ziel)
            ziel->aufnahmeStoppen();
    }
    bool aufnahmeLaeuft() const override { return ziel && ziel->aufnahmeLaeuft(); }
    bool ansageBeginnt() override { return ziel && ziel->ansageBeginnt(); }
    void ansageEndet(std::function<void()> aktion) override {
        if (ziel)
            ziel->ansageEndet(std::move(aktion));
    }
    void wennAufnahmeBereit(std::function<void()> aktion) override {
        if (ziel)
            ziel->wennAufnahmeBereit(std::move(aktion));
    }
    bool aufnahmeVerdraengt() const override { return ziel && ziel->aufnahmeVerdraengt(); }
    void wennAufnahmeAusfaellt(std::function<void()> aktion) override {
        if (ziel)
            ziel->wennAufnahmeAusfaellt(std::move(aktion));
    }
    bool mikrofonLebt() const override { return ziel && ziel->mikrofonLebt(); }
};

struct AgentPanelWeiche final : AgentPanelAnschluss {
    std::shared_ptr<AgentPanelAnschluss> ziel;

    void verbinden(std::shared_ptr<AgentPanelAnschluss> panel) { ziel = std::move(panel); }
    void oeffnen(const std::optional<QUuid>& itemId) override {
        if (ziel)
            ziel->oeffnen(itemId);
    }
    void fuerRundeZeigen(const QUuid& itemId) override {
        if (ziel)
            ziel->fuerRundeZeigen(itemId);
    }
    void rundeBeendet() override {
        if (ziel)
            ziel->rundeBeendet();
    }
    bool nurFuerHoerrunde() const override { return ziel && ziel->nurFuerHoerrunde(); }
    void nurFuerHoerrundeLoesen() override {
        if (ziel)
            ziel->nurFuerHoerrundeLoesen();
    }
    bool sprechtasteUebernehmen() override { return ziel && ziel->sprechtasteUebernehmen(); }
};

// Keeps every telemetry event and counter it is given.
struct TelemetrieSammler final : TelemetrySink {
    std::vector<TelemetryEvent> events;
    std::vector<TelemetryCounter> counts;

    void record(const TelemetryEvent& event) override { events.push_back(event); }
    void count(TelemetryCounter counter) override { counts.push_back(counter); }
};

// The agent's access to the service: the token a test sets (none at first), the refused ones kept.
struct AgentZugang final : AgentDienstZugang {
    std::optional<QString> aktuell;
    std::vector<QString> abgelehnte;

    std::optional<QString> token() override { return aktuell; }
    void abgelehnt(const QString& t) override { abgelehnte.push_back(t); }
};

} // namespace zv::test
