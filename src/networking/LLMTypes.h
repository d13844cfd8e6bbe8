#pragma once
// Bodies and answers of the language-model resource "llm": clean-up, assistant and agent speech.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace zv {

struct LLMMessage {
    QString role;
    QString content;
    bool operator==(const LLMMessage&) const = default;
};

struct LLMCleanupResponse {
    QString text;
    std::optional<QString> effectiveTier;
    std::optional<bool> medicalApplied;
    std::optional<QString> semanticProfile;
    std::optional<std::optional<QString>> cleanupPlanOutputPolicy; // outer: plan present
    std::optional<QString> fachHint;
};
std::expected<LLMCleanupResponse, QString> decodeLLMCleanupResponse(const QByteArray& body);

struct AssistantFieldContext {
    struct Field {
        QString kind;
        QString label;
        QString before;
        bool beforeTruncated = false;
        QString after;
        bool afterTruncated = false;
        bool operator==(const Field&) const = default;
    };
    struct Other {
        QString label;
        QString text;
        bool truncated = false;
        bool operator==(const Other&) const = default;
    };
    QString category;
    Field field;
    QList<Other> others;
    bool operator==(const AssistantFieldContext&) const = default;

    // Only "email", "messaging", "coding" and "notes" are passed on; everything else is "".
    static QString categoryFor(const std::optional<QString>& appCategory);
    QJsonObject toJson() const;
};

struct AssistantResult {
    enum class Mode { Replace, Insert, Answer };
    Mode mode = Mode::Answer;
    QString text;
    bool checkHint = false;
    bool operator==(const AssistantResult&) const = default;

    static AssistantResult parse(const QString& text);
};

// The arguments of one transcript clean-up.
struct CleanupRequest {
    QString transcript;
    QString token;
    QString promptID;
    std::optional<QString> context;
    std::optional<QString> mainLanguage;
    std::optional<QString> clientReferenceId;
    std::optional<bool> multilingualDetected;
    std::optional<QString> punctuationMode;
    std::optional<bool> zodiMarkers;
    std::optional<QString> precedingText;
    std::optional<QString> followingText;
    std::optional<QString> sourceDictationId;
    bool dropFinalPeriod = false;
    bool fewerCommas = false;
};

// The user message of a clean-up: the transcript alone, or tagged lines with the surrounding text.
QString cleanupUserContent(const QString& transcript, const std::optional<QString>& preceding,
                           const std::optional<QString>& following);
QJsonObject cleanupBody(const CleanupRequest& request);
// min(50, 8.5 + 0.0032 × Unicode scalars) seconds.
double cleanupDeadlineSeconds(const QString& transcript);
// Which text a clean-up answer yields for the dictated transcript.
QString chooseCleanupResult(const LLMCleanupResponse& answer, const QString& transcript,
                            const QString& promptID);

// Telemetry of clean-ups. `begin` runs before the request and captures what the call's events
// carry; the report it returns tells the deadline or an answer for that call.
enum class CleanupEvent { Deadline, Responded };
struct CleanupReport {
    virtual ~CleanupReport() = default;
    virtual void ended(CleanupEvent event, const std::optional<QString>& sourceDictationId) = 0;
};
struct CleanupTelemetry {
    virtual ~CleanupTelemetry() = default;
    virtual std::shared_ptr<CleanupReport> begin() = 0;
};

} // namespace zv
