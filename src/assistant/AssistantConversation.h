#pragma once
// The short memory of the assistant dialog: the question and answer turns shown in the answer
// panel, which of them go out with the next question, where a long dialog is cut into segments
// and when the next question starts afresh. Main thread only; it never talks to the service.

#include "base/Clock.h"
#include "networking/LLMTypes.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

class AssistantConversation {
public:
    struct Turn {
        QString role;    // "user" or "assistant"
        QString content; // what the service gets
        QString display; // what the panel shows
        bool operator==(const Turn&) const = default;
    };
    struct Pair {
        QString question;
        QString answer;
        bool startsSegment = false;
        bool operator==(const Pair&) const = default;
    };
    enum class Continuation { keep = 0, newSegment = 1, fresh = 2 };

    static constexpr double kIdleSeconds = 300.0;
    static constexpr int kAnswersPerSegment = 10;

    // The question with the text it is about, for the service.
    static QString withReference(const QString& question, const std::optional<QString>& reference);

    const std::vector<Turn>& turns() const { return turns_; }
    bool isEmpty() const { return turns_.empty(); }
    std::optional<WallTime> lastActivity() const { return lastActivity_; }
    int sendStart() const { return sendStart_; }
    const QSet<int>& breaks() const { return breaks_; }

    int answersSinceStart() const;
    Continuation shouldStartFresh(WallTime now, bool panelOpen) const;
    // Applies shouldStartFresh, then the turns from sendStart on followed by ("user", content).
    QList<LLMMessage> prepareMessages(const QString& content, WallTime now, bool panelOpen);
    void reset();
    // An answer given outside the dialog becomes its first exchange; only while it is empty.
    void seedIfEmpty(const QString& question, const QString& answer, const std::optional<QString>& context);
    void breakIfLong();
    void breakHere();
    // A user turn and its answer.
    void append(const QString& userContent, const QString& question, const QString& answer);
    void setLastActivity(WallTime at) { lastActivity_ = at; }
    std::vector<Pair> displayPairs() const;

private:
    void startSegmentAtEnd();

    std::vector<Turn> turns_;
    std::optional<WallTime> lastActivity_;
    int sendStart_ = 0;
    QSet<int> breaks_;
};

} // namespace zv
