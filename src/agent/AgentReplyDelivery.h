#pragma once
// The user's answers on their way to the agents: the final reply to a waiting question or
// permission request, the spoken reply to a held stop hook (with the hands-free reading
// instruction), and a message into the item's running session, through Claude Code's messaging
// socket or Codex's queue. What is on its way and what failed last is published per item. Main
// thread only; sockets and Codex's queue are written on the reply queue.

#include "agent/AgentHeldRequests.h"
#include "agent/AgentLoopParts.h"
#include "diagnostics/TelemetryEvent.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AgentDraftHandovers;
class AgentInboxStore;
class AgentModeSettings;
class CodexIntegrationInstaller;
class DispatchQueue;
class TelemetrySink;

class AgentReplyDelivery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QUuid> sendungenLaufend READ sendungenLaufend NOTIFY sendungenLaufendChanged)
    Q_PROPERTY(QSet<QUuid> sendeFehlschlaege READ sendeFehlschlaege NOTIFY sendeFehlschlaegeChanged)

public:
    struct Peers {
        AgentInboxStore& store;
        AgentHeldRequests& held;
        AgentDraftHandovers& drafts;
        const AgentModeSettings& settings;
        CodexIntegrationInstaller& codex;
        TelemetrySink& telemetry;
        AgentRoundPeer& round;
        const AgentLaterPeers& later;
    };
    // The peers outlive the delivery; `home` is the user's home folder.
    AgentReplyDelivery(Peers peers, QString home, QObject* parent = nullptr);
    ~AgentReplyDelivery() override;

    // The items whose answer is on its way, and those whose last message could not be delivered.
    const QSet<QUuid>& sendungenLaufend() const { return sendungenLaufend_; }
    const QSet<QUuid>& sendeFehlschlaege() const { return sendeFehlschlaege_; }

    // The user's answer to a waiting question or permission request (a permission's choice id
    // decides it), as the final reply on its connection. True when it was taken for delivery;
    // `fertig` then hears on the main thread whether it went out.
    bool antwortSenden(const QUuid& itemId, const QString& text, const std::optional<QString>& choiceId,
                       std::function<void(bool)> fertig = {});
    // The answer as the held stop's reply while its deadline runs, else as a message into the
    // item's running session; `gesprochen`: the answer was spoken in the voice round.
    void nachrichtAntworten(const QUuid& itemId, const QString& text, bool gesprochen,
                            std::function<void(bool)> fertig);
    // A typed answer: the same, and a blank text does nothing.
    void gehaltenAntwortSenden(const QUuid& itemId, const QString& text, std::function<void(bool)> fertig);
    // A message into the item's running session; `zaehlen`: the attempt and its outcome are counted.
    void nachrichtSenden(const QUuid& itemId, const QString& text, bool gesprochen, bool zaehlen,
                         std::function<void(bool)> fertig);
    // Writes a session message to the known messaging socket, else to the one the session's record
    // names now (never the same socket twice). Blocking; runs off the main thread.
    static bool sessionSocketSenden(const std::optional<QString>& pfad, const QByteArray& bytes,
                                    const QString& sessionId, const QString& home);

Q_SIGNALS:
    void sendungenLaufendChanged();
    void sendeFehlschlaegeChanged();

private:
    // One reply on its way to a session: what its result is recorded under.
    struct Zustellung {
        QUuid itemId;
        QString text;
        std::optional<QString> adapter;
        TelemetryEvent::AgentReplyPath weg = TelemetryEvent::AgentReplyPath::socket;
    };
    void stopBeantworten(AgentHeldRequest& stop, const QString& text, bool gesprochen,
                         std::function<void(bool)> fertig);
    // The held stop's answer went out (true) or the reply falls back to a session message (false).
    bool stopAntwortErgebnis(const QUuid& itemId, const QString& text, bool ok);
    void antwortErgebnis(const QUuid& itemId, const QString& text, const std::optional<QString>& adapter,
                         bool ok);
    void codexNachrichtSenden(const QUuid& itemId, const QString& text, bool ausRunde, bool zaehlen,
                              std::function<void(bool)> fertig);
    // The part of the agent's message a reply quotes: the round's reading of it when spoken.
    std::optional<QString> zitat(const AgentInboxItem& item, bool gesprochen) const;
    // Counts the attempt when asked, clears the item's last failure and marks it as sending;
    // returns the adapter the result is counted under.
    std::optional<QString> zustellungBeginnen(const AgentInboxItem& item, bool zaehlen);
    // The queue that writes replies into sessions (made on first use).
    DispatchQueue& zustellQueue();
    // Runs `send` on the reply queue and takes its result on the main thread: the item's state,
    // its counts, then `fertig`.
    void sendOffMain(const Zustellung& zustellung, std::function<bool()> send,
                     std::function<void(bool)> fertig);
    void zustellungErgebnis(const Zustellung& zustellung, bool ok);
    void setSending(const QUuid& id, bool laufend);
    void setFailed(const QUuid& id, bool failed);

    Peers p_;
    QString home_;
    QSet<QUuid> sendungenLaufend_;
    QSet<QUuid> sendeFehlschlaege_;
    std::shared_ptr<DispatchQueue> zustellQueue_;
};

} // namespace zv
