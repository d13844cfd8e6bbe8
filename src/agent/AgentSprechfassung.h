#pragma once
// Short spoken versions of an agent's final messages. The full text of each message is kept
// under its inbox id; the service's language-model route is asked for a short (or a longer)
// version in the language the item is read in. Finished versions are kept, failures remembered,
// and every request is answered within 4 seconds: when the service is slower the requester
// reads its own text while the fetch goes on for the next request. Main thread only.

#include "agent/AgentDienstZugang.h"
#include "base/Clock.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zv {

class APIClient;

// A raw spoken version made ready to speak: a question at its end gives way to the message's
// own closing question; none when nothing speakable is left.
std::optional<QString> agentSprechfassungAufbereiten(const QString& roh, const QString& registriert,
                                                     bool mehr, const QString& sprache);
// The text without its trailing question; empty when it was one question.
QString agentSchlussfrageAbtrennen(const QString& text);
// At most 8000 scalars: else the head and tail of 3992 scalars each around "\n[…]\n".
QString agentSprechfassungRohtext(const QString& text);

class AgentSprechfassungsAbruf final : public QObject {
    Q_OBJECT
public:
    // The service that makes a version.
    class Dienst {
    public:
        virtual ~Dienst() = default;
        // The raw version (none: it failed), and whether the service refused the token.
        using Antwort = std::function<void(std::optional<QString> roh, bool unauthorized)>;
        // Asks for a version; answers once through `fertig` on the main thread.
        virtual void abrufen(const QString& text, bool mehr, const QString& sprache, const QString& token,
                             Antwort fertig) = 0;
    };

    AgentSprechfassungsAbruf() = default;
    // The application connects the service and the session's token once both are built; until
    // then, and after `trennen`, no version is asked for. Both outlive the connection.
    void anschliessen(Dienst& dienst, AgentDienstZugang& zugang) {
        dienst_ = &dienst;
        zugang_ = &zugang;
    }
    void trennen() {
        dienst_ = nullptr;
        zugang_ = nullptr;
    }

    void merken(const QString& text, const QUuid& id);
    void abrufen(const QUuid& id, bool mehr, const QString& sprache,
                 std::function<void(std::optional<QString>)> fertig);
    void vorbereiten(const QUuid& id, const QString& sprache);
    void vergessen(const QSet<QUuid>& ids);

    static constexpr Duration kFrist = std::chrono::seconds(4);
    static constexpr int kGrenze = 500;

Q_SIGNALS:
    // A version asked for of the item's text `stand` came back; none when it could not be made.
    // The callers of abrufen() waiting for it hear it through this.
    void abrufBeendet(const QUuid& id, qint64 stand, bool mehr, const QString& sprache,
                      const std::optional<QString>& fassung);

private:
    struct Schluessel {
        QUuid id;
        qint64 stand = 0;
        bool mehr = false;
        QString sprache;
        bool operator<(const Schluessel& o) const {
            if (id != o.id)
                return id < o.id;
            if (stand != o.stand)
                return stand < o.stand;
            if (mehr != o.mehr)
                return mehr < o.mehr;
            return sprache < o.sprache;
        }
        bool operator==(const Schluessel&) const = default;
    };
    bool starten(const Schluessel& schluessel);
    void abgeschlossen(const Schluessel& schluessel, std::optional<QString> roh, bool unauthorized,
                       const QString& token);

    Dienst* dienst_ = nullptr;
    AgentDienstZugang* zugang_ = nullptr;
    QHash<QUuid, QString> rohtexte_;
    QHash<QUuid, qint64> staende_;
    qint64 naechsterStand_ = 0;
    std::vector<QUuid> reihenfolge_;
    std::map<Schluessel, QString> ergebnisse_;
    std::set<Schluessel> laufend_;
    std::set<Schluessel> gescheitert_;
};

// The service's speech-text route through the API client.
class AgentSprechfassungsDienst final : public AgentSprechfassungsAbruf::Dienst {
public:
    explicit AgentSprechfassungsDienst(APIClient& client) : client_(client) {}
    void abrufen(const QString& text, bool mehr, const QString& sprache, const QString& token,
                 Antwort fertig) override;

private:
    APIClient& client_;
};

} // namespace zv
