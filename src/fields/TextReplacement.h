#pragma once
// Finding a spoken phrase near the caret and changing or selecting exactly that stretch of text
// in another application's field, for voice edit commands. Every write first asks the edit
// command's live-write guard. Offsets are UTF-16 offsets into the field's text.

#include "fields/FieldTextAccessor.h"
#include "paste/DeliveryGuard.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

// The edit-command executor's guard state for one command (the executor owns and resets it).
struct LiveWriteGuard {
    bool liveBlocked = false;                               // once true, no further write is attempted
    bool liveWriteTried = false;                            // set just before every write
    std::shared_ptr<const DeliveryGuard> liveMutationGuard; // one that does not hold forbids the write
};

struct TextWord {
    QString word;
    std::int64_t start = 0;
    std::int64_t length = 0;
    bool operator==(const TextWord&) const = default;
};

struct PhraseMatch {
    std::int64_t start = 0;
    std::int64_t length = 0;
    bool operator==(const PhraseMatch&) const = default;
};

namespace search {
struct Found {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const Found&) const = default;
};
struct Failed {
    QString reason;
    bool operator==(const Failed&) const = default;
};
struct NotFound {
    bool truncated = false;
    bool operator==(const NotFound&) const = default;
};
} // namespace search
using SearchResult = std::variant<search::Found, search::Failed, search::NotFound>;

namespace edit {
struct Done {
    QString text;
    bool operator==(const Done&) const = default;
};
struct Refused {
    QString reason;
    bool operator==(const Refused&) const = default;
};
struct Changed {
    QString reason;
    bool operator==(const Changed&) const = default;
};
} // namespace edit
using EditResult = std::variant<edit::Done, edit::Refused, edit::Changed>;

QStringList phraseWords(const QString& phrase);
std::vector<TextWord> textWords(const QString& text);
std::optional<PhraseMatch> findPhrase(const QString& phrase, const QString& text, std::int64_t limit,
                                      bool preferLast);
SearchResult searchNearCaret(FieldTextAccessor& fx, const QString& phrase, const AXElement& e,
                             std::int64_t caret, std::int64_t documentLength);
bool supportsTextOperation(FieldTextAccessor& fx, const AXElement& e);
// The text operation of a replacement, sent and not yet confirmed: where the replacement must
// show and how long the document must become. The edit command's executor asks
// textOperationShows every 0.02 s until 0.4 s have passed; one that never shows may have changed
// the field, for `reason`.
struct SentTextOperation {
    std::int64_t start = 0;
    std::int64_t newEnd = 0;
    std::int64_t newLength = 0;
    QString reason; // the stage when it never shows
    bool operator==(const SentTextOperation&) const = default;
};
// Checks and sends the operation; a result when it was refused, else what confirms it.
std::variant<EditResult, SentTextOperation>
sendTextOperation(FieldTextAccessor& fx, const AXElement& e, std::int64_t start, std::int64_t end,
                  const QString& expected, const QString& replacement, std::int64_t documentLength,
                  LiveWriteGuard& guard);
// Whether the field shows the replacement of a sent operation now.
bool textOperationShows(FieldTextAccessor& fx, const AXElement& e, const SentTextOperation& sent,
                        const QString& replacement);
// The text between two document offsets of a marker editor; none when a read fails.
std::optional<QString> markerText(FieldTextAccessor& fx, const AXElement& e, std::int64_t start,
                                  std::int64_t end);
EditResult selectMarkerRange(FieldTextAccessor& fx, const AXElement& e, std::int64_t start, std::int64_t end,
                             std::int64_t documentLength, LiveWriteGuard& guard);
std::optional<QString> selectedText(FieldTextAccessor& fx, const AXElement& e);
bool setSelectedRange(FieldTextAccessor& fx, std::int64_t location, std::int64_t length, const AXElement& e);
std::optional<std::int64_t> characterCount(const QString& text, std::int64_t o1, std::int64_t o2);
bool isPlaceholderAtStart(FieldTextAccessor& fx, const AXElement& e, const QString& value);

} // namespace zv
