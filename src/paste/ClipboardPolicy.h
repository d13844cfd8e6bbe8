#pragma once
// Recognising a clipboard tool that re-writes every new pasteboard item (a rewriter), so that the
// user's clipboard is put back, or a follow-up text written, only after the tool is done.
// Both are plain values owned by the text inserter and used on the main thread; times are
// seconds of system uptime.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zv {

// The last texts this program put on the pasteboard.
struct ClipboardEcho {
    static constexpr double kWindow = 2.0;
    static constexpr std::size_t kLimit = 4;

    struct Entry {
        QString text;
        double at = 0;
        bool operator==(const Entry&) const = default;
    };
    // Oldest first; at most four, none older than two seconds at the last insertion.
    std::vector<Entry> texts;

    void remember(const QString& text, double now);
    // True when `text` (CR LF read as LF) equals a text remembered at most two seconds before
    // `now`. An older entry no longer counts: a user copy that happens to equal an earlier
    // dictation is the user's, not an echo.
    bool contains(const QString& text, double now) const;

    bool operator==(const ClipboardEcho&) const = default;
};

// What a pasteboard change was, as far as the echo list can tell.
enum class EchoVerdict { ownEcho, restoredText, undetermined };

struct ClipboardSettlePolicy {
    static constexpr double kSettleCap = 1.5;
    static constexpr double kEchoWindow = 1.5;
    static constexpr double kMissThreshold = 1.0;
    static constexpr double kQuietAfterEcho = 0.08;
    static constexpr std::int64_t kMissLimit = 4;

    std::optional<std::int64_t> trackedCount;
    double ownWriteAt = 0;
    std::optional<double> foreignChangeAt;
    std::optional<double> echoAt;
    bool rewriterActive = false;
    std::int64_t misses = 0;
    bool missCounted = false;
    bool awaitsFullCap = false;

    void noteOwnWrite(std::int64_t changeCount, double now);
    void endOwnWrite(double now);
    // One observation of the change count; `verdict` is asked only for a change within the echo
    // window. True when the rewriter assumption was switched on by this call.
    bool observe(std::int64_t changeCount, double now, const std::function<EchoVerdict()>& verdict);
    bool isSettled(double now) const;
    // The restore after a paste waits longer: while a rewriter is active and the cap has not
    // passed, as long as no echo came (or the full cap is awaited) or the last echo or change is
    // younger than the quiet time.
    bool restoreMustWait(double now) const;

    bool operator==(const ClipboardSettlePolicy&) const = default;

private:
    // Counts the tracked write as a miss when its echo never came; true when that ended the
    // rewriter assumption.
    bool applyMissRule(double now);
};

} // namespace zv
