#pragma once
// What the assistant reads from the field the user was in when the assistant key was pressed:
// the place (selection or caret) captured up front and checked again before the answer lands,
// where the caret is on screen (to place the answer panel beside it), and a bounded draft of
// the field's text with its label and the texts of neighbouring fields.

#include "fields/FieldTextAccessor.h"
#include "fields/FieldTypes.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

struct SelectionTarget {
    std::int64_t pid = 0;
    AXElement element;      // the desktop's focused element
    AXElement pasteElement; // the front application's focused element
    SelectionPosition position;
    AXElement resolved; // pasteElement with web-area focus resolved
    std::optional<SelectionPosition> resolvedPosition;
    bool operator==(const SelectionTarget&) const = default;

    // Whether the user is still exactly where the target was captured.
    bool isStillCurrent(FieldTextAccessor& fx) const;
};

struct AssistantCaretPoint {
    std::optional<AXRect> caret; // zero width when derived from a neighbouring character
    std::optional<AXRect> fieldFrame;
    bool singleLine = false;
    bool operator==(const AssistantCaretPoint&) const = default;
};

struct AssistantDraftText {
    struct Other {
        QString label;
        QString text;
        bool truncated = false;
        bool operator==(const Other&) const = default;
    };
    QString kind; // "single", "multi" or "unknown"
    QString label;
    QString before;
    bool beforeTruncated = false;
    QString after;
    bool afterTruncated = false;
    std::vector<Other> others;
    bool operator==(const AssistantDraftText&) const = default;
};

struct DraftAround {
    QString before;
    bool beforeTruncated = false;
    QString after;
    bool afterTruncated = false;
    bool operator==(const DraftAround&) const = default;
};

namespace assistant {
inline constexpr int kBeforeLimit = 1500;
inline constexpr int kAfterLimit = 3000;
inline constexpr int kLabelLimit = 60;
inline constexpr int kOthersBudget = 4000;
inline constexpr int kVisitBudget = 400;
inline constexpr int kResultLimit = 8;
inline constexpr std::int64_t kMaxMarkerLength = (std::int64_t(1) << 40) - 1;
} // namespace assistant

// The accessibility tree as the neighbour walk sees it.
struct NeighborTree {
    virtual ~NeighborTree() = default;
    virtual std::optional<AXElement> parent(const AXElement& e) const = 0;
    virtual std::optional<QString> role(const AXElement& e) const = 0;
    virtual std::optional<QString> subrole(const AXElement& e) const = 0;
    virtual std::optional<std::vector<AXElement>> children(const AXElement& e, int max) const = 0;
    virtual std::optional<AXElement> editableAncestor(const AXElement& e) const = 0;
    virtual std::optional<bool> editableArea(const AXElement& e) const = 0;
    virtual bool readableField(const AXElement& e) const = 0;
    virtual bool equal(const AXElement& a, const AXElement& b) const = 0;
    virtual QSet<QString> editableRoles() const = 0;
    virtual QSet<QString> singleLineRoles() const = 0;
};

// The tree read through the field accessor.
class AccessibilityNeighborTree final : public NeighborTree {
public:
    explicit AccessibilityNeighborTree(FieldTextAccessor& fx) : fx_(fx) {}
    std::optional<AXElement> parent(const AXElement& e) const override;
    std::optional<QString> role(const AXElement& e) const override;
    std::optional<QString> subrole(const AXElement& e) const override;
    std::optional<std::vector<AXElement>> children(const AXElement& e, int max) const override;
    std::optional<AXElement> editableAncestor(const AXElement& e) const override;
    std::optional<bool> editableArea(const AXElement& e) const override;
    bool readableField(const AXElement& e) const override;
    bool equal(const AXElement& a, const AXElement& b) const override;
    QSet<QString> editableRoles() const override;
    QSet<QString> singleLineRoles() const override;

private:
    FieldTextAccessor& fx_;
};

// Finds the readable text fields around `start` (never one of `startSet`), in visiting order,
// visiting at most `budget` elements and answering at most `limit`. `option` is the caller's
// and passed through untouched.
struct NeighborWalk {
    virtual ~NeighborWalk() = default;
    virtual std::vector<AXElement> walk(const AXElement& start, const std::vector<AXElement>& startSet,
                                        const NeighborTree& tree, bool option, int budget,
                                        int limit) const = 0;
};

// The walk used when the assistant gives none: up through the parents, each ancestor's subtree
// in child order, skipping what lies inside an editable area of the start set.
std::vector<AXElement> defaultNeighborWalk(const AXElement& start, const std::vector<AXElement>& startSet,
                                           const NeighborTree& tree, bool option, int budget, int limit);

namespace AssistantCursorRules {
// Whether `value` is only the field's placeholder: a blank value never is; with a placeholder that
// is not blank, the trimmed value and the placeholder begin one with the other; without, a web
// value of at most 80 characters on one line is taken for one.
bool looksLikePlaceholder(const QString& value, bool isWebContent, const std::optional<QString>& placeholder);
} // namespace AssistantCursorRules

std::optional<SelectionTarget> captureSelectionTarget(FieldTextAccessor& fx);
std::optional<AXElement> assistantElement(FieldTextAccessor& fx, const SelectionTarget& target);
std::optional<AssistantCaretPoint> assistantCaretPoint(FieldTextAccessor& fx, const SelectionTarget& target);
std::optional<AssistantDraftText> assistantDraftText(FieldTextAccessor& fx, const SelectionTarget& target);
std::optional<AssistantDraftText> currentDraftText(FieldTextAccessor& fx, const SelectionTarget& target);
std::optional<std::vector<AssistantDraftText::Other>> otherTexts(FieldTextAccessor& fx,
                                                                 const SelectionTarget& target, bool option,
                                                                 const NeighborWalk* walk = nullptr);
std::optional<DraftAround> draftAround(FieldTextAccessor& fx, const AXElement& e, const QString& role);
std::optional<QString> assistantLabel(FieldTextAccessor& fx, const AXElement& e);
std::pair<QString, bool> fieldTextForAssistant(FieldTextAccessor& fx, const AXElement& e);
std::optional<AXRect> elementFrame(FieldTextAccessor& fx, const AXElement& e);
std::optional<AXRect> boundsForRange(FieldTextAccessor& fx, const AXElement& e, std::int64_t location,
                                     std::int64_t length);
std::optional<AXRect> boundsForMarkerRange(FieldTextAccessor& fx, const AXElement& e,
                                           const AXTextMarkerRange& range);
std::optional<std::vector<AXElement>> childElements(FieldTextAccessor& fx, const AXElement& e, int maximum);
std::optional<bool> editableAreaTest(FieldTextAccessor& fx, const AXElement& e);
bool isPlaceholderDraft(FieldTextAccessor& fx, const AXElement& e, const QString& text);

} // namespace zv
