#include "stream/LiveEpochLedger.h"

#include <QTextBoundaryFinder>

namespace zv {

namespace detail_LiveEpochLedger {

bool isAttaching(QChar c) {
    static const QString set =
        QStringLiteral(".,!?:;)]}") + QChar(0x2026) + QChar(0x00B0) + u'>' + QChar(0x2019);
    return set.contains(c);
}

bool isOpening(QChar c) {
    static const QString set = QStringLiteral("([{<") + QChar(0x201E) + QChar(0x201A);
    return set.contains(c);
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace detail_LiveEpochLedger

LiveEpochLedger::Entry* LiveEpochLedger::find(qint64 cmdSeq) {
    for (Entry& entry : entries_)
        if (entry.cmdSeq == cmdSeq)
            return &entry;
    return nullptr;
}

bool LiveEpochLedger::record(qint64 cmdSeq, const QString& l1, const QString& raw) {
    if (lastSeq_ && cmdSeq <= *lastSeq_)
        return false;
    lastSeq_ = cmdSeq;
    entries_.push_back({cmdSeq, l1, raw});
    return true;
}

void LiveEpochLedger::setState(qint64 cmdSeq, SegmentState state) {
    if (Entry* entry = find(cmdSeq))
        entry->state = state;
}

bool LiveEpochLedger::acceptEpoch(qint64 epochId, const std::vector<qint64>& cmdSeqs) {
    if ((lastEpochId_ && epochId <= *lastEpochId_) || cmdSeqs.empty())
        return false;
    std::vector<Entry*> due;
    for (Entry& entry : entries_) {
        if (due.size() == cmdSeqs.size())
            break;
        if (entry.confirmed || entry.frameReceived || entry.state == SegmentState::Executing ||
            entry.state == SegmentState::Consumed)
            continue;
        if (entry.state != SegmentState::Keep)
            break;
        due.push_back(&entry);
    }
    if (due.size() != cmdSeqs.size())
        return false;
    for (std::size_t i = 0; i < due.size(); ++i)
        if (due[i]->cmdSeq != cmdSeqs[i])
            return false;
    lastEpochId_ = epochId;
    for (Entry* entry : due)
        entry->frameReceived = true;
    return true;
}

void LiveEpochLedger::markConfirmed(const std::vector<qint64>& cmdSeqs) {
    for (qint64 seq : cmdSeqs)
        if (Entry* entry = find(seq))
            entry->confirmed = true;
}

std::vector<LiveEpochLedger::FallbackStep> LiveEpochLedger::fallbackPlan() const {
    std::vector<FallbackStep> steps;
    QStringList chunk;
    bool chunkOpen = false;
    const auto emitChunk = [&] {
        if (chunkOpen)
            steps.emplace_back(TextStep{chunk});
        chunk.clear();
        chunkOpen = false;
    };
    for (const Entry& entry : entries_) {
        if (entry.confirmed)
            continue;
        switch (entry.state) {
        case SegmentState::Keep:
            if (entry.frameReceived)
                break;
            [[fallthrough]];
        case SegmentState::Open:
            chunk.append(entry.l1);
            chunkOpen = true;
            break;
        case SegmentState::Barrier:
            emitChunk();
            steps.emplace_back(BarrierStep{entry.cmdSeq, entry.l1, entry.raw});
            break;
        case SegmentState::Executing:
        case SegmentState::Consumed:
            break;
        }
    }
    emitChunk();
    return steps;
}

qsizetype LiveEpochLedger::pendingCount() const {
    qsizetype count = 0;
    for (const Entry& entry : entries_)
        if (!entry.confirmed && (entry.state == SegmentState::Open || entry.state == SegmentState::Keep ||
                                 entry.state == SegmentState::Barrier))
            count += detail_LiveEpochLedger::graphemeCount(entry.raw);
    return count;
}

QString LiveEpochLedger::keptRawText() const {
    QStringList pieces;
    for (const Entry& entry : entries_)
        if (entry.state == SegmentState::Keep)
            pieces.append(entry.raw);
    return joinTexts(pieces);
}

QString LiveEpochLedger::joinTexts(const QStringList& pieces) {
    QString result;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (!result.isEmpty()) {
            const QChar last = result.back();
            const QChar first = piece.front();
            if (!last.isSpace() && !first.isSpace() && !detail_LiveEpochLedger::isAttaching(first) &&
                !detail_LiveEpochLedger::isOpening(last))
                result += u' ';
        }
        result += piece;
    }
    return result;
}

} // namespace zv
