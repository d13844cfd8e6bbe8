#pragma once
// The live pieces of one epoch-mode stream: each recognised piece with its command sequence
// number, whether it is plain text or a possible command, and which epoch frames covered it.
// Out-of-order numbers and epochs are refused; the caller treats a refusal as a broken protocol.

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace zv {

// The controller's answer to an epoch commit.
enum class EpochTakeover { Inserted, AssistantCaptured, CollectedForRecovery, Failed };

class LiveEpochLedger {
public:
    enum class SegmentState { Open, Keep, Barrier, Executing, Consumed };

    struct Entry {
        qint64 cmdSeq = 0;
        QString l1;
        QString raw;
        SegmentState state = SegmentState::Open;
        bool frameReceived = false;
        bool confirmed = false;
        bool operator==(const Entry&) const = default;
    };

    struct TextStep {
        QStringList texts;
        bool operator==(const TextStep&) const = default;
    };
    struct BarrierStep {
        qint64 cmdSeq = 0;
        QString l1;
        QString raw;
        bool operator==(const BarrierStep&) const = default;
    };
    using FallbackStep = std::variant<TextStep, BarrierStep>;

    bool record(qint64 cmdSeq, const QString& l1, const QString& raw);
    void setState(qint64 cmdSeq, SegmentState state);
    bool acceptEpoch(qint64 epochId, const std::vector<qint64>& cmdSeqs);
    void markConfirmed(const std::vector<qint64>& cmdSeqs);

    std::vector<FallbackStep> fallbackPlan() const;
    // User-perceived characters of raw text not yet confirmed (open, kept or barrier pieces).
    qsizetype pendingCount() const;
    QString keptRawText() const;

    // Joins pieces with one space where words meet, none before attaching punctuation or
    // after opening punctuation.
    static QString joinTexts(const QStringList& pieces);

    const std::vector<Entry>& entries() const { return entries_; }
    std::optional<qint64> lastSeq() const { return lastSeq_; }
    std::optional<qint64> lastEpochId() const { return lastEpochId_; }

private:
    Entry* find(qint64 cmdSeq);

    std::vector<Entry> entries_;
    std::optional<qint64> lastSeq_;
    std::optional<qint64> lastEpochId_;
};

} // namespace zv
