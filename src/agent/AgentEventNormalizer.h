#pragma once
// Turns one raw hook payload of an agent tool into an inbox item with its session observation,
// a session observation alone, or a counted drop. Reads the inbox through a context and never
// changes it; applying the result is the inbox store's work.
#include "agent/AgentInboxItem.h"
#include "agent/wire/AgentHookEvent.h"
#include "foundation/StateOf.h"

#include <QByteArray>
#include <QMap>
#include <functional>
#include <variant>
#include <vector>

namespace zv {

struct AgentVersion {
    std::vector<qint64> components;

    // Leading "v"s skipped, split at ".", each component's leading digits; nothing without a number.
    static std::optional<AgentVersion> parse(const QString& text);
    QString text() const;
    bool operator==(const AgentVersion&) const = default;
    // Shorter arrays are padded with zeros, so 1.0 and 1 are neither less than the other.
    bool operator<(const AgentVersion& other) const;
};

struct AgentCapabilityMatrix {
    QString adapter;
    AgentVersion minimumSourceVersion;
    bool syncToolAvailable = false;
    bool resumeGatePassed = false;
    bool permissionRequestHookAvailable = false;

    static const AgentCapabilityMatrix& claudeCode();
    static const AgentCapabilityMatrix& codex();
    static const AgentCapabilityMatrix& grok();
};

struct AgentEventCounters {
    qint64 received = 0;
    qint64 normalized = 0;
    qint64 unknownEvents = 0;
    qint64 droppedNoSession = 0;
    qint64 droppedDuplicateCompletion = 0;
    qint64 droppedMalformed = 0;
    qint64 droppedUnsupportedSourceVersion = 0;
    bool operator==(const AgentEventCounters&) const = default;
};

enum class AgentDropReason { noSession, duplicateCompletion, malformed, unsupportedSourceVersion };
QString toRaw(AgentDropReason reason);

struct AgentCompletionMarker {
    std::optional<QString> turnId;
    WallTime at{};
    bool operator==(const AgentCompletionMarker&) const = default;
};

struct AgentSessionObservation {
    QString sessionId;
    QString adapter;
    std::optional<QString> cwd;
    std::optional<QString> sourceVersion;
    std::optional<QString> model;
    std::optional<QString> permissionMode;
    std::optional<AgentSessionState> sessionState;
    bool reopensSession = false;
    std::optional<QString> messagingSocketPath;
    std::optional<QString> messagingToken;
    bool operator==(const AgentSessionObservation&) const = default;
};

struct AgentNormalizationContext {
    const QList<AgentInboxItem>* existingItems = nullptr;
    const QMap<QString, AgentSessionInfo>* sessions = nullptr;
    const QMap<QString, QList<AgentCompletionMarker>>* lastCompletions = nullptr;
    WallTime now{};
};

struct AgentNormalizedItem {
    AgentInboxItem item;
    AgentSessionObservation observation;
};
struct AgentNormalizedSessionOnly {
    AgentSessionObservation observation;
};
struct AgentNormalizedDrop {
    AgentDropReason reason;
};
using AgentNormalizationResult =
    std::variant<AgentNormalizedItem, AgentNormalizedSessionOnly, AgentNormalizedDrop>;

class AgentEventNormalizer {
public:
    explicit AgentEventNormalizer(AgentCapabilityMatrix matrix) : matrix_(std::move(matrix)) {}

    // The event as the socket read it (none: its payload was not a JSON object).
    AgentNormalizationResult normalize(const std::optional<wire::AgentHookEvent>& event,
                                       const AgentNormalizationContext& context);

    const AgentCapabilityMatrix& matrix() const { return matrix_; }
    bool codexNachricht = false;
    // Completed turns carry the closing question of their final message in speakable form; the
    // owner of the spoken-reply rules turns it on.
    bool schlussfragenBilden = false;

    // The essence of an item of `kind` built from `text`.
    static QString essence(AgentEventKind kind, const std::optional<QString>& text);

private:
    struct Event;
    AgentNormalizationResult dispatch(const Event& e, const AgentNormalizationContext& context);
    AgentNormalizationResult stop(const Event& e, const AgentNormalizationContext& context);
    AgentNormalizationResult notification(const Event& e, const AgentNormalizationContext& context);
    AgentNormalizationResult unknownEvent(const Event& e, const AgentNormalizationContext& context,
                                          const QString& sourceEvent);
    AgentInboxItem buildItem(const Event& e, const AgentNormalizationContext& context, AgentEventKind kind,
                             const QString& sourceEvent, const std::optional<QString>& text,
                             const AgentInboxItem* reused) const;
    AgentSessionObservation observation(const Event& e, std::optional<AgentSessionState> state,
                                        bool reopens = false) const;
    const AgentInboxItem* completionCandidate(const Event& e, const AgentNormalizationContext& context,
                                              bool* anyMatch) const;
    bool markerSeen(const Event& e, const AgentNormalizationContext& context) const;
    AgentNormalizationResult dropDuplicate();

    AgentCapabilityMatrix matrix_;
    struct State {
        AgentEventCounters counters;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
