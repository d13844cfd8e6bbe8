#pragma once
// Where a dictated text is going, how to re-check that place, how to prove a written piece
// arrived, and the characters around the caret for the spacing and casing rules at the seam.

#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldTextAccessor.h"

#include <QString>

#include <optional>

namespace zv {

struct InsertionTarget {
    enum class Match { same, changed, unknown };
    // Why a check came out as it did; its text form is shared with telemetry.
    using Anchor = TelemetryEvent::InsertionAnchor;
    struct Check {
        Match match = Match::unknown;
        Anchor anchor = Anchor::same;
        bool operator==(const Check&) const = default;
    };
    enum class Path { live, collect };

    RunningApplication app;
    std::optional<AXElement> element;
    std::optional<AXElement> pasteElement;
    std::optional<SelectionPosition> position;
    std::optional<PasteFocusSource> pasteSource;
    bool singleLine = false;

    static QString anchorText(Anchor anchor);
    static std::optional<Anchor> anchorFromText(const QString& text);
};

struct InsertionReadback {
    enum class Observation { confirmed, unchanged, changed, unavailable };
    AXElement element;
    QString before;
    QString expected;
    QString expectedAfterSpace;
    QString beforeAfterSpace;
};

// Four single characters (grapheme clusters) around the caret or selection.
struct CaretContext {
    std::optional<QString> before;
    std::optional<QString> lastNonSpaceBefore;
    std::optional<QString> after;
    std::optional<QString> firstNonSpaceAfter;
    bool operator==(const CaretContext&) const = default;
};

struct FieldContext {
    std::optional<QString> before;
    std::optional<QString> after;
    QString outcome;
    QString focus;
};

struct WebAreaContext {
    std::optional<QString> before;
    std::optional<QString> after;
    QString outcome;
};

std::optional<InsertionTarget> captureInsertionTarget(FieldTextAccessor& fx,
                                                      std::optional<RunningApplication> app);
InsertionTarget::Check checkInsertionTarget(FieldTextAccessor& fx, const InsertionTarget& target,
                                            bool checkPosition);
// True when a drift inside the still-frontmost target application was found (and reported).
Task<bool> checkInsertionTargetWithTimeout(FieldTextAccessor& fx, InsertionTarget target,
                                           InsertionTarget::Path path, std::optional<QString> dictationId);
std::optional<bool> isAppAwayFromFront(FieldTextAccessor& fx, const RunningApplication& app);
std::optional<InsertionTarget> captureEditableTarget(FieldTextAccessor& fx);
std::optional<bool> focusedFieldIsEditable(FieldTextAccessor& fx);

std::optional<QString> readbackValue(FieldTextAccessor& fx, const AXElement& element);
std::optional<InsertionReadback> makeInsertionReadback(FieldTextAccessor& fx, const AXElement& element,
                                                       const QString& text);
InsertionReadback::Observation observeReadback(FieldTextAccessor& fx, const InsertionReadback& readback,
                                               bool endSpaceSent);

std::optional<QString> textBefore(FieldTextAccessor& fx, const AXElement& e, std::int64_t caret, int n);
std::optional<QString> textAfter(FieldTextAccessor& fx, const AXElement& e, std::int64_t position,
                                 std::optional<std::int64_t> documentLength, int n);
std::optional<QString> markerTextBefore(FieldTextAccessor& fx, const AXElement& e,
                                        const AXTextMarker& startMarker, std::int64_t start, int n);
std::optional<QString> markerTextAfter(FieldTextAccessor& fx, const AXElement& e,
                                       const AXTextMarker& endMarker, std::int64_t end,
                                       std::int64_t documentLength, int n);
WebAreaContext webAreaContext(FieldTextAccessor& fx, const AXElement& e, int before, int after);
FieldContext fieldContext(FieldTextAccessor& fx, int before, int after, std::optional<AXElement> required);
std::optional<CaretContext> caretContext(FieldTextAccessor& fx);
// The same from a read of the focused element's value and selection already made.
std::optional<CaretContext> caretContext(FieldTextAccessor& fx, const std::optional<AXElement>& focused,
                                         const std::optional<QString>& value,
                                         const std::optional<AXRange>& range);

// What a paste's delivery reads of the focused field before it composes the text: the caret's
// neighbourhood, the element, whether it is web content, and that read as the paste's checks can
// share it (none for a web area: the checks step past it). The element's role, subrole, value and
// selection are asked together.
struct InsertionFieldRead {
    std::optional<CaretContext> caret;
    std::optional<AXElement> focused;
    bool web = false;
    std::optional<FieldTextAccessor::PasteTarget> pasteTarget;
};
InsertionFieldRead readFieldForInsertion(FieldTextAccessor& fx);

// Text helpers shared with the other field code.
namespace fieldtext {
bool isLineBreak(QChar c);
bool isLineBreakCluster(const QString& cluster);
QStringList graphemes(const QString& text);
// A cluster that is a line break or visible (white space and zero-width spaces are skipped).
bool isStop(const QString& cluster);
} // namespace fieldtext

} // namespace zv
