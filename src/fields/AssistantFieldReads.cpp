#include "fields/AssistantFieldReads.h"

#include "fields/InsertionTarget.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace zv {

namespace detail_AssistantFieldReads {

std::optional<SelectionPosition> readPosition(FieldTextAccessor& fx, const AXElement& e) {
    if (auto range = fx.selectedRange(e))
        return SelectionPosition{SelectionPosition::Kind::range, range->location, range->length};
    if (auto markers = fx.markerSelection(e))
        return SelectionPosition{SelectionPosition::Kind::marker, markers->start, markers->end};
    return std::nullopt;
}

// A range whose end can be computed: both values non-negative and their sum representable.
bool isSaneRange(const AXRange& r) {
    return r.location >= 0 && r.length >= 0 &&
           r.location <= std::numeric_limits<std::int64_t>::max() - r.length;
}

std::optional<AXRect> rectOf(const std::optional<AXValue>& v) {
    if (!v || !v->get<AXRect>())
        return std::nullopt;
    return *v->get<AXRect>();
}

AXRect rightEdge(const AXRect& r) {
    return AXRect{{r.origin.x + r.size.width, r.origin.y}, {0, r.size.height}};
}

AXRect leftEdge(const AXRect& r) {
    return AXRect{{r.origin.x, r.origin.y}, {0, r.size.height}};
}

bool inside(const AXRect& caret, const AXRect& frame) {
    constexpr double slack = 4;
    return caret.origin.x >= frame.origin.x - slack && caret.origin.y >= frame.origin.y - slack &&
           caret.origin.x + caret.size.width <= frame.origin.x + frame.size.width + slack &&
           caret.origin.y + caret.size.height <= frame.origin.y + frame.size.height + slack;
}

std::optional<QString> cleanLabel(const std::optional<AXValue>& v) {
    if (!v || !v->get<QString>())
        return std::nullopt;
    const QString trimmed = v->get<QString>()->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString joined = trimmed.split(spaces, Qt::SkipEmptyParts).join(QLatin1Char(' '));
    return joined.left(assistant::kLabelLimit);
}

bool isLineBreakChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool contains(const std::vector<AXElement>& set, const AXElement& e, const NeighborTree& tree) {
    return std::any_of(set.begin(), set.end(), [&](const AXElement& s) { return tree.equal(s, e); });
}

} // namespace detail_AssistantFieldReads

bool AssistantCursorRules::looksLikePlaceholder(const QString& value, bool isWebContent,
                                                const std::optional<QString>& placeholder) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (placeholder && !placeholder->trimmed().isEmpty())
        return placeholder->startsWith(trimmed) || trimmed.startsWith(*placeholder);
    return isWebContent && trimmed.size() < 81 &&
           std::none_of(trimmed.begin(), trimmed.end(), detail_AssistantFieldReads::isLineBreakChar);
}

std::optional<SelectionTarget> captureSelectionTarget(FieldTextAccessor& fx) {
    using detail_AssistantFieldReads::readPosition;
    const auto front = fx.workspace().frontmostApplication();
    if (!front)
        return std::nullopt;
    SelectionTarget t;
    t.pid = front->pid;
    auto element = fx.focusedElement();
    if (!element)
        return std::nullopt;
    t.element = *element;
    auto paste = fx.focusedElementAndSource().first;
    if (!paste)
        return std::nullopt;
    t.pasteElement = *paste;
    auto position = readPosition(fx, t.pasteElement);
    if (!position)
        return std::nullopt;
    t.position = *position;
    t.resolved = fx.resolveWebAreaFocus(t.pasteElement);
    if (t.resolved != t.pasteElement) {
        t.resolvedPosition = readPosition(fx, t.resolved);
        if (!t.resolvedPosition)
            return std::nullopt;
    }
    return t;
}

bool SelectionTarget::isStillCurrent(FieldTextAccessor& fx) const {
    using detail_AssistantFieldReads::readPosition;
    const auto front = fx.workspace().frontmostApplication();
    if (!front || front->pid != pid)
        return false;
    if (fx.focusedElement() != std::optional<AXElement>(element))
        return false;
    if (fx.focusedElementAndSource().first != std::optional<AXElement>(pasteElement))
        return false;
    if (readPosition(fx, pasteElement) != std::optional<SelectionPosition>(position))
        return false;
    if (fx.resolveWebAreaFocus(pasteElement) != resolved)
        return false;
    if (resolvedPosition && readPosition(fx, resolved) != resolvedPosition)
        return false;
    return true;
}

std::optional<AXElement> assistantElement(FieldTextAccessor& fx, const SelectionTarget& target) {
    if (!FieldTextAccessor::readPermitted())
        return std::nullopt;
    const auto pid = fx.pid(target.resolved);
    if (!pid || *pid != target.pid || *pid == fx.workspace().ownPid())
        return std::nullopt;
    if (!fx.isTextFieldCandidate(target.resolved))
        return std::nullopt;
    return target.resolved;
}

std::optional<AXRect> elementFrame(FieldTextAccessor& fx, const AXElement& e) {
    auto position = fx.attribute(e, QStringLiteral("AXPosition"));
    auto size = fx.attribute(e, QStringLiteral("AXSize"));
    if (!position || !size || !position->get<AXPoint>() || !size->get<AXSize>())
        return std::nullopt;
    const AXSize s = *size->get<AXSize>();
    if (!(s.width > 0 && s.height > 0))
        return std::nullopt;
    return AXRect{*position->get<AXPoint>(), s};
}

std::optional<AXRect> boundsForRange(FieldTextAccessor& fx, const AXElement& e, std::int64_t location,
                                     std::int64_t length) {
    return detail_AssistantFieldReads::rectOf(
        fx.parameterizedValue(e, QStringLiteral("AXBoundsForRange"), AXRange{location, length}));
}

std::optional<AXRect> boundsForMarkerRange(FieldTextAccessor& fx, const AXElement& e,
                                           const AXTextMarkerRange& range) {
    return detail_AssistantFieldReads::rectOf(
        fx.parameterizedValue(e, QStringLiteral("AXBoundsForTextMarkerRange"), range));
}

std::optional<AssistantCaretPoint> assistantCaretPoint(FieldTextAccessor& fx, const SelectionTarget& target) {
    namespace d = detail_AssistantFieldReads;
    const auto e = assistantElement(fx, target);
    if (!e)
        return std::nullopt;
    AssistantCaretPoint point;
    const auto role = fx.stringAttribute(*e, QStringLiteral("AXRole"));
    point.singleLine = role && roles::singleLine().contains(*role);
    point.fieldFrame = elementFrame(fx, *e);

    std::vector<AXRect> candidates;
    const auto range = fx.selectedRange(*e);
    if (!range || !d::isSaneRange(*range)) {
        auto selection = fx.attribute(*e, QStringLiteral("AXSelectedTextMarkerRange"));
        const AXTextMarkerRange* markers = selection ? selection->get<AXTextMarkerRange>() : nullptr;
        if (markers) {
            const AXTextMarker end = markers->end;
            if (auto r = boundsForMarkerRange(fx, *e, {end, end}))
                candidates.push_back(*r);
            auto previous =
                fx.parameterizedValue(*e, QStringLiteral("AXPreviousTextMarkerForTextMarker"), end);
            if (previous && previous->get<AXTextMarker>()) {
                if (auto r = boundsForMarkerRange(fx, *e, {*previous->get<AXTextMarker>(), end}))
                    candidates.push_back(d::rightEdge(*r));
            }
        }
    } else {
        const std::int64_t end = range->location + range->length;
        if (auto r = boundsForRange(fx, *e, end, 0))
            candidates.push_back(*r);
        if (end > 0) {
            if (auto r = boundsForRange(fx, *e, end - 1, 1))
                candidates.push_back(d::rightEdge(*r));
        }
        if (auto r = boundsForRange(fx, *e, end, 1))
            candidates.push_back(d::leftEdge(*r));
    }
    if (point.fieldFrame) {
        for (const AXRect& c : candidates) {
            if (c.size.height > 0 && d::inside(c, *point.fieldFrame)) {
                point.caret = c;
                break;
            }
        }
    }
    return point;
}

bool isPlaceholderDraft(FieldTextAccessor& fx, const AXElement& e, const QString& text) {
    if (text.isEmpty())
        return false;
    return AssistantCursorRules::looksLikePlaceholder(
        text, fx.isWebContent(e), fx.stringAttribute(e, QStringLiteral("AXPlaceholderValue")));
}

std::optional<DraftAround> draftAround(FieldTextAccessor& fx, const AXElement& e, const QString& role) {
    DraftAround d;
    bool atZero = false;
    if (const auto range = fx.selectedRange(e)) {
        if (!detail_AssistantFieldReads::isSaneRange(*range))
            return std::nullopt;
        const std::int64_t l = range->location;
        const std::int64_t end = l + range->length;
        std::optional<std::int64_t> n = fx.integerAttribute(e, QStringLiteral("AXNumberOfCharacters"));
        if (n && *n < 0)
            n.reset();
        if (l > 0) {
            if (auto before = textBefore(fx, e, l, assistant::kBeforeLimit)) {
                d.before = *before;
                d.beforeTruncated = d.before.size() < l;
            } else {
                d.beforeTruncated = true;
            }
        }
        if (!(n && end >= *n)) {
            if (auto after = textAfter(fx, e, end, n, assistant::kAfterLimit)) {
                d.after = *after;
                d.afterTruncated = !n || end + d.after.size() < *n;
            } else {
                d.afterTruncated = true;
            }
        }
        atZero = end == 0;
    } else {
        if (role != QLatin1String("AXWebArea"))
            return std::nullopt;
        auto selection = fx.attribute(e, QStringLiteral("AXSelectedTextMarkerRange"));
        const AXTextMarkerRange* markers = selection ? selection->get<AXTextMarkerRange>() : nullptr;
        if (!markers)
            return std::nullopt;
        const AXTextMarkerRange sel = *markers;
        auto index = [&](const AXTextMarker& m) -> std::optional<std::int64_t> {
            auto v = fx.parameterizedValue(e, QStringLiteral("AXIndexForTextMarker"), m);
            return v ? v->number() : std::nullopt;
        };
        const auto s = index(sel.start);
        const auto t = index(sel.end);
        auto docStart = fx.attribute(e, QStringLiteral("AXStartTextMarker"));
        auto docEnd = fx.attribute(e, QStringLiteral("AXEndTextMarker"));
        if (!s || !t || !docStart || !docEnd || !docStart->get<AXTextMarker>() ||
            !docEnd->get<AXTextMarker>())
            return std::nullopt;
        auto length = fx.parameterizedValue(
            e, QStringLiteral("AXLengthForTextMarkerRange"),
            AXTextMarkerRange{*docStart->get<AXTextMarker>(), *docEnd->get<AXTextMarker>()});
        const auto dl = length ? length->number() : std::nullopt;
        if (!dl)
            return std::nullopt;
        if (!(0 <= *s && *s <= *t && *t <= *dl && *dl <= assistant::kMaxMarkerLength))
            return std::nullopt;
        if (*s > 0) {
            if (auto before = markerTextBefore(fx, e, sel.start, *s, assistant::kBeforeLimit)) {
                d.before = *before;
                d.beforeTruncated = d.before.size() < *s;
            } else {
                d.beforeTruncated = true;
            }
        }
        if (*t < *dl) {
            if (auto after = markerTextAfter(fx, e, sel.end, *t, *dl, assistant::kAfterLimit)) {
                d.after = *after;
                d.afterTruncated = *t + d.after.size() < *dl;
            } else {
                d.afterTruncated = true;
            }
        }
        atZero = *t == 0;
    }
    if (atZero && d.before.isEmpty() && isPlaceholderDraft(fx, e, d.after))
        return DraftAround{{}, false, {}, true};
    return d;
}

std::optional<QString> assistantLabel(FieldTextAccessor& fx, const AXElement& e) {
    using detail_AssistantFieldReads::cleanLabel;
    if (auto title = fx.elementAttribute(e, QStringLiteral("AXTitleUIElement"))) {
        if (auto label = cleanLabel(fx.attribute(*title, QStringLiteral("AXValue"))))
            return label;
        if (auto label = cleanLabel(fx.attribute(*title, QStringLiteral("AXTitle"))))
            return label;
    }
    for (const char* name : {"AXTitle", "AXDescription", "AXPlaceholderValue"}) {
        if (!FieldTextAccessor::readPermitted())
            return std::nullopt;
        if (auto label = cleanLabel(fx.attribute(e, QString::fromLatin1(name))))
            return label;
    }
    return std::nullopt;
}

std::optional<AssistantDraftText> assistantDraftText(FieldTextAccessor& fx, const SelectionTarget& target) {
    const auto e = assistantElement(fx, target);
    if (!e)
        return std::nullopt;
    const auto role = fx.stringAttribute(*e, QStringLiteral("AXRole"));
    if (!role)
        return std::nullopt;
    AssistantDraftText draft;
    if (*role == QLatin1String("AXTextArea"))
        draft.kind = QStringLiteral("multi");
    else if (roles::editable().contains(*role))
        draft.kind = QStringLiteral("single");
    else if (*role == QLatin1String("AXWebArea") ||
             (*role == QLatin1String("AXGroup") && fx.hasEditableAncestor(*e)))
        draft.kind = QStringLiteral("multi");
    else
        draft.kind = QStringLiteral("unknown");
    const auto around = draftAround(fx, *e, *role);
    if (!around)
        return std::nullopt;
    draft.before = around->before;
    draft.beforeTruncated = around->beforeTruncated;
    draft.after = around->after;
    draft.afterTruncated = around->afterTruncated;
    draft.label = assistantLabel(fx, *e).value_or(QString());
    return draft;
}

std::optional<AssistantDraftText> currentDraftText(FieldTextAccessor& fx, const SelectionTarget& target) {
    if (!target.isStillCurrent(fx))
        return std::nullopt;
    auto draft = assistantDraftText(fx, target);
    if (!target.isStillCurrent(fx))
        return std::nullopt;
    return draft;
}

std::pair<QString, bool> fieldTextForAssistant(FieldTextAccessor& fx, const AXElement& e) {
    const int limit = assistant::kOthersBudget;
    const auto n = fx.integerAttribute(e, QStringLiteral("AXNumberOfCharacters"));
    if (n && *n >= 0) {
        if (*n == 0)
            return {QString(), false};
        auto text = fx.stringForRange(e, 0, std::min<std::int64_t>(*n, limit));
        if (!text)
            return {QString(), true};
        return {*text, *n > limit};
    }
    auto whole = fx.parameterizedValue(e, QStringLiteral("AXTextMarkerRangeForUIElement"), e);
    const AXTextMarkerRange* range = whole ? whole->get<AXTextMarkerRange>() : nullptr;
    if (!range)
        return {QString(), true};
    const AXTextMarkerRange r = *range;
    auto length = fx.parameterizedValue(e, QStringLiteral("AXLengthForTextMarkerRange"), r);
    const auto d = length ? length->number() : std::nullopt;
    if (!d)
        return {QString(), true};
    if (*d <= 0)
        return {QString(), false};
    if (*d <= limit) {
        auto text = fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), r);
        if (!text || !text->get<QString>())
            return {QString(), true};
        return {*text->get<QString>(), false};
    }
    auto start = fx.parameterizedValue(e, QStringLiteral("AXIndexForTextMarker"), r.start);
    const auto h = start ? start->number() : std::nullopt;
    if (!h || *h < 0 || *h > std::numeric_limits<std::int64_t>::max() - *d)
        return {QString(), true};
    auto text = markerTextAfter(fx, e, r.start, *h, *h + *d, limit);
    return {text.value_or(QString()), true};
}

std::optional<std::vector<AXElement>> childElements(FieldTextAccessor& fx, const AXElement& e, int maximum) {
    if (!FieldTextAccessor::readPermitted())
        return std::nullopt;
    auto countOf = [&]() -> std::optional<std::int64_t> {
        AXResult r = fx.ax().attributeValueCount(e, QStringLiteral("AXChildren"));
        if (r.error == ax::kNoValue || r.error == ax::kAttributeUnsupported)
            return 0;
        if (!r.ok())
            return std::nullopt;
        return r.value.number();
    };
    const auto count = countOf();
    if (!count || *count < 0 || *count > maximum)
        return std::nullopt;
    if (*count == 0)
        return std::vector<AXElement>{};
    auto values = fx.attribute(e, QStringLiteral("AXChildren"));
    const AXValue::Array* array = values ? values->get<AXValue::Array>() : nullptr;
    if (!array || std::int64_t(array->size()) != *count || countOf() != count)
        return std::nullopt;
    std::vector<AXElement> children;
    children.reserve(array->size());
    for (const AXValue& v : *array) {
        if (!v.get<AXElement>())
            return std::nullopt;
        children.push_back(fx.adopt(*v.get<AXElement>()));
    }
    return children;
}

std::optional<bool> editableAreaTest(FieldTextAccessor& fx, const AXElement& e) {
    bool uncertain = false;
    for (const char* name : {"AXEditableAncestor", "AXHighestEditableAncestor"}) {
        AXResult r = fx.attributeWithError(e, QString::fromLatin1(name));
        if (r.ok() && r.value.get<AXElement>())
            return true;
        if (!r.ok() && r.error != ax::kNoValue && r.error != ax::kAttributeUnsupported)
            uncertain = true;
    }
    const auto settable = fx.isValueSettable(e);
    if (!settable)
        return std::nullopt;
    if (*settable)
        return true;
    return uncertain ? std::nullopt : std::optional<bool>(false);
}

std::vector<AXElement> defaultNeighborWalk(const AXElement& start, const std::vector<AXElement>& startSet,
                                           const NeighborTree& tree, bool /*option*/, int budget, int limit) {
    using detail_AssistantFieldReads::contains;
    std::vector<AXElement> found;
    std::vector<AXElement> visited{start};
    int visits = 1;
    auto seen = [&](const AXElement& e) { return contains(visited, e, tree); };
    // Depth first through one subtree; an editable area of the start set is the user's own
    // field and is not entered.
    std::function<bool(const AXElement&)> descend = [&](const AXElement& node) -> bool {
        const auto kids = tree.children(node, budget);
        if (!kids)
            return true;
        for (const AXElement& child : *kids) {
            if (int(found.size()) >= limit || visits >= budget)
                return false;
            if (seen(child) || contains(startSet, child, tree))
                continue;
            visited.push_back(child);
            ++visits;
            if (tree.readableField(child)) {
                found.push_back(child);
                continue;
            }
            if (!descend(child))
                return false;
        }
        return true;
    };
    std::optional<AXElement> node = tree.parent(start);
    while (node && int(found.size()) < limit && visits < budget) {
        const auto role = tree.role(*node);
        if (role == QLatin1String("AXApplication"))
            break;
        visited.push_back(*node);
        ++visits;
        if (!descend(*node))
            break;
        node = tree.parent(*node);
    }
    return found;
}

std::optional<AXElement> AccessibilityNeighborTree::parent(const AXElement& e) const {
    return fx_.elementAttribute(e, QStringLiteral("AXParent"));
}
std::optional<QString> AccessibilityNeighborTree::role(const AXElement& e) const {
    return fx_.stringAttribute(e, QStringLiteral("AXRole"));
}
std::optional<QString> AccessibilityNeighborTree::subrole(const AXElement& e) const {
    return fx_.stringAttribute(e, QStringLiteral("AXSubrole"));
}
std::optional<std::vector<AXElement>> AccessibilityNeighborTree::children(const AXElement& e, int max) const {
    return childElements(fx_, e, max);
}
std::optional<AXElement> AccessibilityNeighborTree::editableAncestor(const AXElement& e) const {
    return fx_.elementAttribute(e, QStringLiteral("AXEditableAncestor"));
}
std::optional<bool> AccessibilityNeighborTree::editableArea(const AXElement& e) const {
    return editableAreaTest(fx_, e);
}
bool AccessibilityNeighborTree::readableField(const AXElement& e) const {
    return fx_.isTextFieldCandidate(e);
}
bool AccessibilityNeighborTree::equal(const AXElement& a, const AXElement& b) const {
    return a == b;
}
QSet<QString> AccessibilityNeighborTree::editableRoles() const {
    return roles::editable();
}
QSet<QString> AccessibilityNeighborTree::singleLineRoles() const {
    return roles::singleLine();
}

std::optional<std::vector<AssistantDraftText::Other>>
otherTexts(FieldTextAccessor& fx, const SelectionTarget& target, bool option, const NeighborWalk* walk) {
    if (!target.isStillCurrent(fx))
        return std::nullopt;
    const auto e = assistantElement(fx, target);
    if (!e)
        return std::nullopt;
    std::vector<AXElement> startSet{*e};
    for (const char* name : {"AXEditableAncestor", "AXHighestEditableAncestor"}) {
        if (auto a = fx.elementAttribute(*e, QString::fromLatin1(name)))
            startSet.push_back(*a);
    }
    const AccessibilityNeighborTree tree(fx);
    const auto found =
        walk ? walk->walk(*e, startSet, tree, option, assistant::kVisitBudget, assistant::kResultLimit)
             : defaultNeighborWalk(*e, startSet, tree, option, assistant::kVisitBudget,
                                   assistant::kResultLimit);

    std::vector<AssistantDraftText::Other> others;
    int budget = assistant::kOthersBudget;
    for (const AXElement& raw : found) {
        const AXElement other = fx.adopt(raw);
        AssistantDraftText::Other o;
        o.label = assistantLabel(fx, other).value_or(QString());
        auto [text, truncated] = fieldTextForAssistant(fx, other);
        const int keep = std::max(budget, 0);
        o.truncated = truncated || text.size() > keep;
        o.text = text.left(keep);
        budget -= int(o.text.size());
        others.push_back(std::move(o));
    }
    if (!target.isStillCurrent(fx))
        return std::nullopt;
    return others;
}

} // namespace zv
