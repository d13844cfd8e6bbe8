#include "paste/ClipboardPolicy.h"

#include <algorithm>

namespace zv {

namespace detail_ClipboardPolicy {

// Times come from nanosecond clocks as doubles; comparisons at a threshold allow for the rounding.
constexpr double kEpsilon = 1e-9;

bool atLeast(double elapsed, double threshold) {
    return elapsed >= threshold - kEpsilon;
}

bool beyond(double elapsed, double threshold) {
    return elapsed > threshold + kEpsilon;
}

QString normalisedLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace detail_ClipboardPolicy

void ClipboardEcho::remember(const QString& text, double now) {
    std::erase_if(
        texts, [now](const Entry& entry) { return detail_ClipboardPolicy::beyond(now - entry.at, kWindow); });
    texts.push_back({detail_ClipboardPolicy::normalisedLineBreaks(text), now});
    if (texts.size() > kLimit)
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(texts.size() - kLimit));
}

bool ClipboardEcho::contains(const QString& text, double now) const {
    const QString normalised = detail_ClipboardPolicy::normalisedLineBreaks(text);
    return std::any_of(texts.begin(), texts.end(), [&](const Entry& entry) {
        return !detail_ClipboardPolicy::beyond(now - entry.at, kWindow) && entry.text == normalised;
    });
}

bool ClipboardSettlePolicy::applyMissRule(double now) {
    if (!rewriterActive || !trackedCount || missCounted || foreignChangeAt ||
        !detail_ClipboardPolicy::atLeast(now - ownWriteAt, kMissThreshold))
        return false;
    missCounted = true;
    ++misses;
    if (misses > kMissLimit) {
        rewriterActive = false;
        misses = 0;
        return true;
    }
    return false;
}

void ClipboardSettlePolicy::noteOwnWrite(std::int64_t changeCount, double now) {
    bool fullCap = false;
    if (rewriterActive && trackedCount) {
        const bool deactivated = applyMissRule(now);
        fullCap = !deactivated && !echoAt && !detail_ClipboardPolicy::atLeast(now - ownWriteAt, kSettleCap);
    }
    trackedCount = changeCount;
    ownWriteAt = now;
    foreignChangeAt.reset();
    echoAt.reset();
    missCounted = false;
    awaitsFullCap = fullCap;
}

void ClipboardSettlePolicy::endOwnWrite(double now) {
    applyMissRule(now);
    trackedCount.reset();
    foreignChangeAt.reset();
    echoAt.reset();
    awaitsFullCap = false;
}

bool ClipboardSettlePolicy::observe(std::int64_t changeCount, double now,
                                    const std::function<EchoVerdict()>& verdict) {
    if (!trackedCount)
        return false;
    if (changeCount != *trackedCount) {
        trackedCount = changeCount;
        foreignChangeAt = now;
        if (detail_ClipboardPolicy::beyond(now - ownWriteAt, kEchoWindow))
            return false;
        switch (verdict ? verdict() : EchoVerdict::undetermined) {
        case EchoVerdict::undetermined:
            return false;
        case EchoVerdict::restoredText:
            echoAt = now;
            return false;
        case EchoVerdict::ownEcho: {
            echoAt = now;
            misses = 0;
            const bool switchedOn = !rewriterActive;
            rewriterActive = true;
            return switchedOn;
        }
        }
        return false;
    }
    applyMissRule(now);
    return false;
}

bool ClipboardSettlePolicy::isSettled(double now) const {
    using namespace detail_ClipboardPolicy;
    if (!trackedCount || !rewriterActive || atLeast(now - ownWriteAt, kSettleCap))
        return true;
    if (awaitsFullCap || !echoAt)
        return atLeast(now - ownWriteAt, kMissThreshold);
    const double last = foreignChangeAt ? std::max(*echoAt, *foreignChangeAt) : *echoAt;
    return atLeast(now - last, kQuietAfterEcho);
}

bool ClipboardSettlePolicy::restoreMustWait(double now) const {
    using namespace detail_ClipboardPolicy;
    if (!trackedCount || !rewriterActive || atLeast(now - ownWriteAt, kSettleCap))
        return false;
    if (awaitsFullCap || !echoAt)
        return true;
    const double last = foreignChangeAt ? std::max(*echoAt, *foreignChangeAt) : *echoAt;
    return !atLeast(now - last, kQuietAfterEcho);
}

} // namespace zv
