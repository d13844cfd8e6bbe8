#pragma once
// The one in-memory home of agent mode's inbox: items in inbox order, the sessions seen, pause
// reasons, mutes, catch-up and drafts, with the inbox file written about a second after changes.
// Main thread only.
#include "agent/AgentEventNormalizer.h"
#include "agent/AgentInboxPersistence.h"
#include "foundation/Cancellable.h"
#include "foundation/StateOf.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <set>

namespace zv {

class DispatchQueue;
class Latch;
class UserDefaults;

enum class AgentPauseGrund { manuell, mikrofon };
QString toRaw(AgentPauseGrund reason);

enum class AgentWipeReason { logout, killSwitch, integrationRemoved };
QString toRaw(AgentWipeReason reason);

struct AgentInboxCounters {
    qint64 purgedByTTL = 0;
    qint64 persistenceLoadDiscarded = 0;
    qint64 persistenceWriteFailures = 0;
    qint64 persistenceDeleteRefused = 0;
    qint64 wipes = 0;
    bool operator==(const AgentInboxCounters&) const = default;
};

struct AgentNachholPlan {
    QList<QUuid> lesen;               // ids to read, in catch-up order
    QList<QUuid> verworfeneEntwuerfe; // dropped items that hold a draft
};

struct AgentNachholUebersicht {
    int sessions = 0;
    bool offenesAnliegen = false;
};

class AgentInboxStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<zv::AgentInboxItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool pausiert READ pausiert NOTIFY pausiertChanged)
    Q_PROPERTY(bool pauseAusgeblendet READ pauseAusgeblendet NOTIFY pauseAusgeblendetChanged)
    Q_PROPERTY(zv::AgentInboxStore::SessionMap sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(std::set<zv::AgentPauseGrund> pauseGruende READ pauseGruende NOTIFY pauseGruendeChanged)
    Q_PROPERTY(QSet<QString> stummeProjekte READ stummeProjekte NOTIFY stummeProjekteChanged)
    Q_PROPERTY(
        zv::AgentInboxStore::MutedSessionMap stummeSessions READ stummeSessions NOTIFY stummeSessionsChanged)

public:
    using SessionMap = QMap<QString, AgentSessionInfo>;
    using MarkerMap = QMap<QString, QList<AgentCompletionMarker>>;
    using MutedSessionMap = QMap<QString, WallTime>;

    // Without a persistence the store works in memory only and touches no user default. Its
    // times come from the scheduler's wall clock.
    AgentInboxStore(std::optional<AgentInboxPersistence> persistence, AgentCapabilityMatrix matrix,
                    UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    ~AgentInboxStore() override;

    // Published state.
    const QList<AgentInboxItem>& items() const { return items_; }
    const SessionMap& sessions() const { return sessions_; }
    bool pausiert() const { return pausiert_; }
    const std::set<AgentPauseGrund>& pauseGruende() const { return pauseGruende_; }
    bool pauseAusgeblendet() const { return pauseAusgeblendet_; }
    const QSet<QString>& stummeProjekte() const { return stummeProjekte_; }
    const QMap<QString, WallTime>& stummeSessions() const { return state_.stummeSessions; }

    const std::optional<AgentInboxPersistence>& persistence() const { return persistence_; }
    WallTime now() const;

    void setCodexNachrichtMoeglich(bool value);

    // Whether completed turns carry their closing question in speakable form (see the normaliser).
    void setSchlussfragenBilden(bool value);

    // Lookup and order.
    std::optional<AgentInboxItem> element(const QUuid& id) const;
    bool kommtVor(const QUuid& a, const QUuid& b) const;
    static bool listenReihenfolge(const AgentInboxItem& a, const AgentInboxItem& b);
    void sortieren();
    static std::optional<QString> projektSchluessel(const std::optional<QString>& cwd);
    void antwortwegeAktualisieren(const QString& sessionId);
    int ttlBereinigen();
    void stummSessionsBereinigen();
    // The hourly maintenance, as the timer runs it.
    void wartung();

    // Persistence. Nothing is written before the file was read once.
    void persistenzLaden();
    void persistenzPlanen();
    void persistierenJetzt();
    // Calls `done` on the main thread once every file operation queued so far has finished.
    void drainPersistence(std::function<void()> done);
    // At termination: the delayed write is dropped and the file written now, waiting at most
    // `budget` until every write queued so far is done (the file queue releases the wait, so the
    // main thread need not run its own queue); false when the budget ran out.
    bool persistierenZumEnde(Duration budget);

    // Request lifecycle.
    // The name an agent keeps for a session (adapter, session id), when it is known.
    using SessionName =
        std::function<std::optional<QString>(const QString& adapter, const QString& sessionId)>;
    // A hook event as the socket read it (none: its payload was not a JSON object), normalised and
    // applied. A card is stored with its session's name: the one `sessionName` knows, else the one
    // the session's cards have; every card of the session gets it in the same change.
    AgentNormalizationResult ereignisVerarbeiten(const std::optional<wire::AgentHookEvent>& event,
                                                 const QString& adapter, const SessionName& sessionName = {});
    void beobachtungAnwenden(const AgentSessionObservation& observation);
    void einfuegenOderErsetzen(const AgentInboxItem& item);
    void freigabeHinweiseEntfernen(const QString& adapter, const QString& sessionId);
    int aufObergrenzeKuerzen(const std::optional<QUuid>& geschuetzt);
    void ersetzeMitNeuemElement(const AgentInboxItem& item);
    bool markiereBeantwortet(const QUuid& id, AgentRequestState state,
                             const std::optional<QString>& gesendet = std::nullopt);
    void nachAntwortAufraeumen(qsizetype position, const std::optional<QString>& gesendet);
    bool perNachrichtBeantwortet(const QUuid& id, const std::optional<QString>& gesendet = std::nullopt);
    bool hinweisBeantwortet(const QUuid& id, const std::optional<QString>& gesendet = std::nullopt);
    void antwortOptionSetzen(const QUuid& id, const std::optional<QString>& option);
    void sessionTitelSetzen(const QString& titel, const QString& adapter, const QString& sessionId);
    QList<AgentInboxItem> offeneAnliegen() const;
    void zurueckstellen(const QUuid& id);
    void markiereUeberholt(const QUuid& id);
    std::optional<QString> einzigeAktiveSession(const QString& adapter,
                                                const std::optional<QString>& cwd) const;
    int offeneAnfragenSchliessen(AgentRequestState state);

    // Pause, catch-up and drafts.
    void pausieren(AgentPauseGrund reason, bool panelGeschlossen);
    void pauseAusgeblendetSetzen(bool value);
    void pauseBeenden(std::optional<AgentPauseGrund> reason = std::nullopt);
    void zumNachholenVormerken(const QList<QUuid>& ids, const std::optional<QUuid>& vorrang = std::nullopt);
    void nachholenAktualisieren(const QUuid& id, std::optional<quint64> fingerabdruck);
    QList<QUuid> nachholenAbschliessen(const std::optional<QList<QUuid>>& ids = std::nullopt);
    AgentNachholPlan nachholenBeginnen();
    AgentNachholUebersicht nachholUebersicht() const;
    QList<QUuid> offeneEntwuerfe() const;
    void entwurfAnhaengen(const QUuid& id, const QString& segment);
    void entwurfErsetzen(const QUuid& id, const QString& text);

    // Mutes and wipe.
    bool istStumm(const AgentInboxItem& item) const;
    bool istStummSession(const std::optional<QString>& cwd, const QString& adapter,
                         const std::optional<QString>& sessionId) const;
    bool sessionStummAktiv(const QString& sessionKey, WallTime at) const;
    bool sessionStummSetzen(bool stumm, const QString& adapter, const QString& sessionId);
    void stummLebenszeichenMelden(const QString& adapter, const QString& sessionId);
    void stummeSessionsSichern();
    bool projektStummSetzen(bool stumm, const std::optional<QString>& cwd);
    static QString aufgeloesterProjektSchluessel(const QString& key);
    QList<QUuid> loeschen(AgentWipeReason reason);

Q_SIGNALS:
    void itemsChanged();
    // Items the store removes on its own (expiry, trimming, supersede, notice removal), in inbox order.
    void itemsRemoved(const QList<QUuid>& ids);
    void sessionsChanged();
    void pausiertChanged();
    void pauseGruendeChanged();
    void pauseAusgeblendetChanged();
    void stummeProjekteChanged();
    void stummeSessionsChanged();

private:
    void ergebnisAnwenden(AgentNormalizationResult& result, const SessionName& sessionName);
    // Which item goes first when reading aloud or catching up: open questions, then permissions,
    // attention, failures, completions; a settled request ranks with completions. Lower goes first.
    static int sprechRang(const AgentInboxItem& item);
    AgentEventNormalizer& normalizerRef(const QString& adapter);
    qsizetype indexOf(const QUuid& id) const;
    void setPauseGruende(std::set<AgentPauseGrund> reasons);
    void setNachholVorrang(std::optional<QUuid> id);
    void removeIds(const QList<QUuid>& ids);
    void reportRemoved(const QList<QUuid>& ids);
    bool hasDefaults() const { return persistence_ && defaults_; }

    QList<AgentInboxItem> items_;
    SessionMap sessions_;
    bool pausiert_ = false;
    std::set<AgentPauseGrund> pauseGruende_;
    bool pauseAusgeblendet_ = false;
    QSet<QString> stummeProjekte_;
    QMap<QString, WallTime> stummLebenszeichen_;
    bool codexNachrichtMoeglich_ = false;
    Cancellable ttlTimer_;
    std::optional<Cancellable> persistAufgabe_;
    AgentEventNormalizer normalizer_;
    AgentEventNormalizer codexNormalizer_;
    AgentEventNormalizer grokNormalizer_;
    AgentCapabilityMatrix matrix_;
    std::optional<AgentInboxPersistence> persistence_;
    bool geladen_ = false; // the file is written only once it was read
    std::shared_ptr<DispatchQueue> ioQueue_;
    UserDefaults* defaults_ = nullptr;
    struct State {
        AgentInboxCounters counters;
        MarkerMap completionMarkers;
        QMap<QString, WallTime> stummeSessions;
        std::optional<QUuid> nachholVorrang;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
