#include "fields/InsertionTarget.h"

#include "diagnostics/RawEnum.h"
#include "diagnostics/ZVDiag.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace zv::detail_InsertionTarget {

inline constexpr std::int64_t kWholeValueLimit = 8192;

inline std::optional<SelectionPosition> readPosition(FieldTextAccessor& fx, const AXElement& e) {
    if (auto r = fx.selectedRange(e))
        return SelectionPosition{SelectionPosition::Kind::range, r->location, r->length};
    if (auto m = fx.markerSelection(e))
        return SelectionPosition{SelectionPosition::Kind::marker, m->start, m->end};
    return std::nullopt;
}

inline bool sameElement(const std::optional<AXElement>& a, const std::optional<AXElement>& b) {
    return a && b && *a == *b;
}

// The last / first n clusters of a text; nothing when empty.
inline std::optional<QString> lastClusters(const QString& text, int n) {
    const QStringList g = fieldtext::graphemes(text);
    const QString out = g.mid(std::max<qsizetype>(0, g.size() - n)).join(QString());
    return out.isEmpty() ? std::nullopt : std::optional<QString>(out);
}
inline std::optional<QString> firstClusters(const QString& text, int n) {
    const QString out = fieldtext::graphemes(text).mid(0, n).join(QString());
    return out.isEmpty() ? std::nullopt : std::optional<QString>(out);
}
inline QString dropFirstCluster(const QString& text) {
    QStringList g = fieldtext::graphemes(text);
    if (!g.isEmpty())
        g.removeFirst();
    return g.join(QString());
}
inline QString dropLastCluster(const QString& text) {
    QStringList g = fieldtext::graphemes(text);
    if (!g.isEmpty())
        g.removeLast();
    return g.join(QString());
}

inline QString withoutBreaks(const QString& s) {
    QString out;
    for (QChar c : s)
        if (!fieldtext::isLineBreak(c))
            out.append(c);
    return out;
}

// The four characters from the text before and after a seam.
inline CaretContext contextFrom(const QStringList& before, const QStringList& after) {
    CaretContext c;
    if (!before.isEmpty())
        c.before = before.last();
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        if (fieldtext::isStop(*it)) {
            c.lastNonSpaceBefore = *it;
            break;
        }
    if (!after.isEmpty())
        c.after = after.first();
    for (const QString& g : after)
        if (fieldtext::isStop(g)) {
            c.firstNonSpaceAfter = g;
            break;
        }
    return c;
}

} // namespace zv::detail_InsertionTarget

namespace zv {

namespace fieldtext {
bool isLineBreak(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
bool isLineBreakCluster(const QString& cluster) {
    if (cluster.isEmpty())
        return false;
    const char32_t first = cluster.toUcs4().value(0);
    return (first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029;
}
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out << text.mid(start, end - start);
        start = end;
    }
    return out;
}
bool isStop(const QString& cluster) {
    if (isLineBreakCluster(cluster))
        return true;
    for (char32_t c : cluster.toUcs4()) {
        if (c == 0x200B || c == 0xFEFF)
            continue;
        if (!QChar::isSpace(c))
            return true;
    }
    return false;
}
} // namespace fieldtext

QString InsertionTarget::anchorText(Anchor anchor) {
    return rawValue(anchor);
}
std::optional<InsertionTarget::Anchor> InsertionTarget::anchorFromText(const QString& text) {
    return fromRawValue<Anchor>(text);
}

std::optional<InsertionTarget> captureInsertionTarget(FieldTextAccessor& fx,
                                                      std::optional<RunningApplication> given) {
    std::optional<RunningApplication> app = given ? given : fx.workspace().frontmostApplication();
    if (!app || fx.workspace().isTerminated(*app) || app->pid == fx.workspace().ownPid())
        return std::nullopt;
    const Duration deadline = Scheduler::current().uptime() + std::chrono::milliseconds(120);
    auto front = fx.workspace().frontmostApplication();
    if (!front || front->pid != app->pid)
        return std::nullopt;
    InsertionTarget t;
    t.app = *app;
    t.element = fx.focusedElement();
    if (Scheduler::current().uptime() >= deadline)
        return std::nullopt;
    std::tie(t.pasteElement, t.pasteSource) = fx.focusedElementAndSource();
    if (Scheduler::current().uptime() >= deadline)
        return std::nullopt;
    for (const auto& e : {t.element, t.pasteElement})
        if (e && (!FieldTextAccessor::readPermitted() || fx.pid(*e) != app->pid))
            return std::nullopt;
    std::optional<QString> role;
    if (t.pasteElement) {
        if (!fx.isSecureElement(*t.pasteElement))
            t.position = detail_InsertionTarget::readPosition(fx, *t.pasteElement);
        role = fx.stringAttribute(*t.pasteElement, QStringLiteral("AXRole"));
    }
    t.singleLine = role && roles::singleLine().contains(*role);
    front = fx.workspace().frontmostApplication();
    if (!front || front->pid != app->pid)
        return std::nullopt;
    return t;
}

InsertionTarget::Check checkInsertionTarget(FieldTextAccessor& fx, const InsertionTarget& t,
                                            bool checkPosition) {
    using M = InsertionTarget::Match;
    using A = InsertionTarget::Anchor;
    auto front = fx.workspace().frontmostApplication();
    if (!front)
        return {M::unknown, A::noApp};
    const std::int64_t frontPid = front->pid;
    if (frontPid != t.app.pid)
        return {M::changed, A::app};
    std::optional<AXElement> element;
    std::optional<AXElement> paste;
    std::optional<PasteFocusSource> source;
    if (t.element)
        element = fx.focusedElement();
    if (t.pasteElement)
        std::tie(paste, source) = fx.focusedElementAndSource();
    auto appTests = [&]() -> std::optional<InsertionTarget::Check> {
        if (fx.workspace().isTerminated(t.app))
            return InsertionTarget::Check{M::changed, A::appEnded};
        if (t.app.pid != frontPid)
            return InsertionTarget::Check{M::changed, A::app};
        return std::nullopt;
    };
    auto elementTests = [&]() -> std::optional<InsertionTarget::Check> {
        if (t.pasteElement) {
            if (!paste)
                return InsertionTarget::Check{M::unknown, A::noPaste};
            if (!(*paste == *t.pasteElement)) {
                if (!t.pasteSource || t.pasteSource == source)
                    return InsertionTarget::Check{M::changed, A::paste};
                return InsertionTarget::Check{M::unknown, A::pasteSource};
            }
        }
        if (t.element) {
            if (!element)
                return InsertionTarget::Check{M::unknown, A::noElement};
            if (!(*element == *t.element))
                return InsertionTarget::Check{M::changed, A::element};
        }
        return std::nullopt;
    };
    if (auto c = appTests())
        return *c;
    if (auto c = elementTests())
        return *c;
    std::optional<SelectionPosition> current;
    const bool readPosition = checkPosition && paste && t.position && !fx.isSecureElement(*paste);
    if (readPosition)
        current = detail_InsertionTarget::readPosition(fx, *paste);
    if (auto c = appTests())
        return *c;
    if (auto c = elementTests())
        return *c;
    if (!checkPosition || !t.position)
        return {M::same, A::same};
    if (!current)
        return {M::unknown, A::noPosition};
    if (!(*current == *t.position))
        return {M::changed, A::position};
    return {M::same, A::same};
}

std::optional<bool> isAppAwayFromFront(FieldTextAccessor& fx, const RunningApplication& app) {
    if (fx.workspace().isTerminated(app))
        return true;
    auto front = fx.workspace().frontmostApplication();
    if (!front)
        return std::nullopt;
    return front->pid != app.pid;
}

Task<bool> checkInsertionTargetWithTimeout(FieldTextAccessor& fx, InsertionTarget target,
                                           InsertionTarget::Path path, std::optional<QString> dictationId) {
    FieldTextAccessor* accessor = &fx;
    std::function<InsertionTarget::Check()> read = [accessor, target] {
        return checkInsertionTarget(*accessor, target, false);
    };
    auto pending =
        fx.learningRead<InsertionTarget::Check>(std::chrono::milliseconds(200), nullptr, std::move(read));
    const std::optional<InsertionTarget::Check> check = co_await std::move(pending);
    if (!check)
        co_return false;
    using A = InsertionTarget::Anchor;
    if (check->anchor == A::same || check->anchor == A::app || check->anchor == A::appEnded ||
        check->anchor == A::noApp)
        co_return false;
    if (isAppAwayFromFront(fx, target.app) != false)
        co_return false;
    const bool live = path == InsertionTarget::Path::live;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("target_drift"),
                         {{QStringLiteral("path"), live ? QStringLiteral("live") : QStringLiteral("collect")},
                          {QStringLiteral("anchor"), InsertionTarget::anchorText(check->anchor)}});
    ZVDiag::shared().record(TelemetryEvent::ClientIssueEvent{
        live ? TelemetryEvent::ClientIssue::liveTargetDrift : TelemetryEvent::ClientIssue::collectTargetDrift,
        dictationId, std::nullopt, check->anchor});
    co_return true;
}

std::optional<InsertionTarget> captureEditableTarget(FieldTextAccessor& fx) {
    auto t = captureInsertionTarget(fx, std::nullopt);
    if (!t)
        return std::nullopt;
    if (fx.isEditableText(t->pasteElement) != true)
        return std::nullopt;
    if (checkInsertionTarget(fx, *t, false).match != InsertionTarget::Match::same)
        return std::nullopt;
    return t;
}

std::optional<bool> focusedFieldIsEditable(FieldTextAccessor& fx) {
    return fx.isEditableText(fx.focusedElementAndSource().first);
}

// ---- read-back ----

std::optional<QString> readbackValue(FieldTextAccessor& fx, const AXElement& e) {
    if (fx.isSecureElement(e))
        return std::nullopt;
    auto count = fx.integerAttribute(e, QStringLiteral("AXNumberOfCharacters"));
    if (!count || *count > detail_InsertionTarget::kWholeValueLimit)
        return std::nullopt;
    return fx.value(e);
}

std::optional<InsertionReadback> makeInsertionReadback(FieldTextAccessor& fx, const AXElement& e,
                                                       const QString& text) {
    if (fx.isSecureElement(e))
        return std::nullopt;
    auto count = fx.integerAttribute(e, QStringLiteral("AXNumberOfCharacters"));
    if (!count || *count > detail_InsertionTarget::kWholeValueLimit)
        return std::nullopt;
    auto value = fx.value(e);
    if (!value || value->size() > detail_InsertionTarget::kWholeValueLimit)
        return std::nullopt;
    auto range = fx.selectedRange(e);
    if (!range || range->location < 0 || range->length < 0 || range->location > value->size() ||
        value->size() - range->location < range->length)
        return std::nullopt;
    const qsizetype loc = qsizetype(range->location);
    const qsizetype end = loc + qsizetype(range->length);
    // Never split a surrogate pair.
    auto boundary = [&](qsizetype i) {
        return i <= 0 || i >= value->size() || !value->at(i).isLowSurrogate();
    };
    if (!boundary(loc) || !boundary(end))
        return std::nullopt;
    if (fx.isWebContent(e))
        for (QChar c : *value)
            if (fieldtext::isLineBreak(c))
                return std::nullopt;
    const QString head = value->left(loc);
    const QString tail = value->mid(end);
    const QString expected = head + text + tail;
    if (expected == *value || expected.size() > detail_InsertionTarget::kWholeValueLimit)
        return std::nullopt;
    return InsertionReadback{e, *value, expected, head + text + QLatin1Char(' ') + tail,
                             head + QLatin1Char(' ') + tail};
}

InsertionReadback::Observation observeReadback(FieldTextAccessor& fx, const InsertionReadback& rb,
                                               bool endSpaceSent) {
    using O = InsertionReadback::Observation;
    FieldTextAccessor* accessor = &fx;
    const AXElement element = rb.element;
    auto read = fx.snapshotRead<std::optional<QString>>(
        std::chrono::milliseconds(150), [accessor, element] { return readbackValue(*accessor, element); });
    if (!read || !*read)
        return O::unavailable;
    auto same = [](const QString& a, const QString& b) {
        return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    };
    const QString& v = **read;
    if (same(v, rb.expected))
        return O::confirmed;
    if (endSpaceSent && same(v, rb.expectedAfterSpace))
        return O::confirmed;
    if (same(v, rb.before))
        return O::unchanged;
    if (!endSpaceSent)
        return O::changed;
    if (same(v, rb.beforeAfterSpace))
        return O::unchanged;
    return O::changed;
}

// ---- text around the caret ----

std::optional<QString> textBefore(FieldTextAccessor& fx, const AXElement& e, std::int64_t p, int n) {
    if (n < 1)
        return std::nullopt;
    std::int64_t w = n + 8;
    const std::int64_t cap = std::int64_t(n) * 8;
    for (;;) {
        const std::int64_t s = p - w;
        const std::int64_t from = std::max<std::int64_t>(s, 0);
        auto read = fx.stringForRange(e, from, p - from);
        if (!read)
            return std::nullopt;
        QString text = *read;
        if (s > 0)
            text = detail_InsertionTarget::dropFirstCluster(text);
        if (fieldtext::graphemes(text).size() >= n || w >= cap || s <= 0)
            return detail_InsertionTarget::lastClusters(text, n);
        w = std::min(w * 2, cap);
    }
}

std::optional<QString> textAfter(FieldTextAccessor& fx, const AXElement& e, std::int64_t q,
                                 std::optional<std::int64_t> length, int n) {
    if (n <= 0 || q < 0 || (length && q >= *length))
        return std::nullopt;
    std::int64_t w = n + 8;
    const std::int64_t cap = std::int64_t(n) * 8;
    for (;;) {
        const std::int64_t g = length ? std::min(*length - q, w) : w;
        if (g < 1)
            return std::nullopt;
        auto read = fx.stringForRange(e, q, g);
        if (!read)
            return std::nullopt;
        QString text = *read;
        bool reachedEnd = length && g < w;
        if (!length || g == w) {
            if (text.size() < g)
                reachedEnd = true;
            else
                text = detail_InsertionTarget::dropLastCluster(text);
        }
        if (reachedEnd || fieldtext::graphemes(text).size() >= n || w >= cap)
            return detail_InsertionTarget::firstClusters(text, n);
        w = std::min(w * 2, cap);
    }
}

std::optional<QString> markerTextBefore(FieldTextAccessor& fx, const AXElement& e,
                                        const AXTextMarker& startMarker, std::int64_t start, int n) {
    if (n < 1)
        return std::nullopt;
    std::int64_t w = n + 8;
    const std::int64_t cap = std::int64_t(n) * 8;
    for (;;) {
        auto from = fx.marker(e, std::max<std::int64_t>(start - w, 0));
        if (!from)
            return std::nullopt;
        auto range = fx.markerRange(e, *from, startMarker);
        if (!range)
            return std::nullopt;
        auto v = fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range);
        if (!v || !v->get<QString>())
            return std::nullopt;
        QString text = *v->get<QString>();
        if (start - w > 0)
            text = detail_InsertionTarget::dropFirstCluster(text);
        if (fieldtext::graphemes(text).size() >= n || w >= cap || start - w <= 0)
            return detail_InsertionTarget::lastClusters(text, n);
        w = std::min(w * 2, cap);
    }
}

std::optional<QString> markerTextAfter(FieldTextAccessor& fx, const AXElement& e,
                                       const AXTextMarker& endMarker, std::int64_t end, std::int64_t length,
                                       int n) {
    if (n < 1)
        return std::nullopt;
    std::int64_t w = n + 8;
    const std::int64_t cap = std::int64_t(n) * 8;
    for (;;) {
        const std::int64_t stop = std::min(end + w, length);
        if (end >= stop)
            return std::nullopt;
        auto to = fx.marker(e, stop);
        if (!to)
            return std::nullopt;
        auto range = fx.markerRange(e, endMarker, *to);
        if (!range)
            return std::nullopt;
        auto v = fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range);
        if (!v || !v->get<QString>())
            return std::nullopt;
        QString text = *v->get<QString>();
        const bool cut = end + w < length;
        if (cut)
            text = detail_InsertionTarget::dropLastCluster(text);
        if (!cut || fieldtext::graphemes(text).size() >= n || w >= cap)
            return detail_InsertionTarget::firstClusters(text, n);
        w = std::min(w * 2, cap);
    }
}

WebAreaContext webAreaContext(FieldTextAccessor& fx, const AXElement& e, int nb, int na) {
    auto sel = fx.attribute(e, QStringLiteral("AXSelectedTextMarkerRange"));
    const AXTextMarkerRange* range = sel ? sel->get<AXTextMarkerRange>() : nullptr;
    if (!range)
        return {std::nullopt, std::nullopt, QStringLiteral("marker_selrange")};
    const QString indexFor = QStringLiteral("AXIndexForTextMarker");
    auto sv = fx.parameterizedValue(e, indexFor, range->start);
    auto ev = fx.parameterizedValue(e, indexFor, range->end);
    const auto startIndex = sv ? sv->number() : std::nullopt;
    const auto endIndex = ev ? ev->number() : std::nullopt;
    if (!startIndex || !endIndex)
        return {std::nullopt, std::nullopt, QStringLiteral("marker_idx")};
    // Plain copies: GCC 12 cannot follow the engaged checks of the optionals across the reads below.
    const std::int64_t start = *startIndex;
    const std::int64_t end = *endIndex;
    auto docStart = fx.attribute(e, QStringLiteral("AXStartTextMarker"));
    auto docEnd = fx.attribute(e, QStringLiteral("AXEndTextMarker"));
    std::optional<AXTextMarkerRange> whole;
    if (docStart && docStart->get<AXTextMarker>() && docEnd && docEnd->get<AXTextMarker>())
        whole = fx.markerRange(e, *docStart->get<AXTextMarker>(), *docEnd->get<AXTextMarker>());
    auto lv =
        whole ? fx.parameterizedValue(e, QStringLiteral("AXLengthForTextMarkerRange"), *whole) : std::nullopt;
    auto length = lv ? lv->number() : std::nullopt;
    if (!length)
        return {std::nullopt, std::nullopt, QStringLiteral("marker_doclen")};
    if (start < 0 || end < start || *length < end || *length >= (std::int64_t(1) << 40))
        return {std::nullopt, std::nullopt, QStringLiteral("marker_domain")};
    WebAreaContext out;
    if (nb > 0 && start > 0)
        out.before = markerTextBefore(fx, e, range->start, start, nb);
    if (na > 0 && end < *length)
        out.after = markerTextAfter(fx, e, range->end, end, *length, na);
    if (start == 0 && end == 0)
        return {std::nullopt, std::nullopt, QStringLiteral("marker_phantom")};
    out.outcome = QStringLiteral("marker");
    return out;
}

FieldContext fieldContext(FieldTextAccessor& fx, int nb, int na, std::optional<AXElement> required) {
    auto [focused, focus] = fx.focusForContext();
    auto fail = [&](const char* outcome) {
        return FieldContext{std::nullopt, std::nullopt, QString::fromLatin1(outcome), focus};
    };
    if (!focused)
        return fail("no_focus");
    AXElement e = *focused;
    if (required && !(e == *required)) {
        const AXElement resolved = fx.resolveWebAreaFocus(e);
        if (!(resolved == *required))
            return fail("not_source");
        e = resolved;
    }
    AXResult role = fx.attributeWithError(e, QStringLiteral("AXRole"));
    const QString* r = role.value.get<QString>();
    if (!role.ok() || !r || *r == QLatin1String("AXSecureTextField"))
        return fail("role_gate");
    const QString roleText = *r;
    AXResult sub = fx.attributeWithError(e, QStringLiteral("AXSubrole"));
    if (sub.ok()) {
        const QString* s = sub.value.get<QString>();
        if (!s || *s == QLatin1String("AXSecureTextField"))
            return fail("subrole_gate");
    } else if (sub.error != ax::kNoValue && sub.error != ax::kAttributeUnsupported) {
        return fail("subrole_err");
    }
    if (!fx.hasTextEvidence(e, roleText))
        return fail("no_evidence");
    auto range = fx.selectedRange(e);
    if (!range) {
        if (roleText == QLatin1String("AXWebArea")) {
            WebAreaContext w = webAreaContext(fx, e, nb, na);
            return FieldContext{w.before, w.after, w.outcome, focus};
        }
        return fail("no_range");
    }
    if (range->location < 0 || range->length < 0 ||
        range->location > std::numeric_limits<std::int64_t>::max() - range->length)
        return fail("range_domain");
    std::optional<std::int64_t> count = fx.integerAttribute(e, QStringLiteral("AXNumberOfCharacters"));
    if (count && *count < 0)
        count.reset();
    FieldContext out;
    out.focus = focus;
    if (nb > 0 && range->location > 0)
        out.before = textBefore(fx, e, range->location, nb);
    if (na > 0)
        out.after = textAfter(fx, e, range->location + range->length, count, na);
    if (range->location == 0 && range->length == 0 && !out.before && out.after &&
        (fx.isWebContent(e) || fx.isPlaceholderText(e, *out.after)))
        return fail("classic_phantom");
    out.outcome = QStringLiteral("classic");
    return out;
}

std::optional<CaretContext> caretContext(FieldTextAccessor& fx) {
    const auto focused = fx.focusedElement();
    std::optional<QString> value;
    std::optional<AXRange> range;
    if (focused) {
        value = fx.value(*focused);
        if (value)
            range = fx.selectedRange(*focused);
    }
    return caretContext(fx, focused, value, range);
}

InsertionFieldRead readFieldForInsertion(FieldTextAccessor& fx) {
    InsertionFieldRead read;
    read.focused = fx.focusedElement();
    std::optional<QString> role, value;
    std::optional<AXRange> range;
    std::optional<AXResult> subrole;
    if (read.focused) {
        std::vector<AXResult> r = fx.attributesWithError(
            *read.focused, {QStringLiteral("AXRole"), QStringLiteral("AXSubrole"), QStringLiteral("AXValue"),
                            QStringLiteral("AXSelectedTextRange")});
        if (r[0].ok() && r[0].value.get<QString>())
            role = *r[0].value.get<QString>();
        subrole = std::move(r[1]);
        if (r[2].ok() && r[2].value.get<QString>())
            value = *r[2].value.get<QString>();
        if (value && r[3].ok() && r[3].value.get<AXRange>())
            range = *r[3].value.get<AXRange>();
    }
    read.caret = caretContext(fx, read.focused, value, range);
    read.web = read.focused && fx.isWebContent(*read.focused, role);
    if (read.focused && role != QLatin1String("AXWebArea"))
        read.pasteTarget = FieldTextAccessor::PasteTarget{*read.focused, role, *read.focused, subrole};
    return read;
}

std::optional<CaretContext> caretContext(FieldTextAccessor& fx, const std::optional<AXElement>& focused,
                                         const std::optional<QString>& value,
                                         const std::optional<AXRange>& range) {
    if (focused && value && range) {
        const QString& v = *value;
        if (range->location < 0 || range->location > std::numeric_limits<std::int64_t>::max() - range->length)
            return std::nullopt;
        const std::int64_t length = std::max<std::int64_t>(range->length, 0);
        qsizetype firstBreak = -1;
        for (qsizetype i = 0; i < v.size(); ++i)
            if (fieldtext::isLineBreak(v.at(i))) {
                firstBreak = i;
                break;
            }
        // Whether the application's indexes count line breaks: asked once, only when needed.
        enum class Counting { unknown, counts, skips, invalid };
        Counting counting = Counting::unknown;
        const std::int64_t k = firstBreak < 0 ? 0 : std::min<std::int64_t>(v.size(), firstBreak + 1);
        QString rangeText;
        auto test = [&] {
            if (counting != Counting::unknown)
                return;
            AXResult r =
                fx.parameterizedWithError(*focused, QStringLiteral("AXStringForRange"), AXRange{0, k});
            if (r.error == ax::kParameterizedAttributeUnsupported || r.error == ax::kAttributeUnsupported) {
                counting = Counting::counts;
                return;
            }
            const QString* text = r.value.get<QString>();
            if (!r.ok() || !text) {
                counting = Counting::invalid;
                return;
            }
            if (*text == v.left(k)) {
                counting = Counting::counts;
                return;
            }
            if (!text->startsWith(detail_InsertionTarget::withoutBreaks(v.left(k)))) {
                counting = Counting::invalid;
                return;
            }
            rangeText = *text;
            counting = Counting::skips;
        };
        enum class Kind { index, atBreak, invalid };
        struct Mapped {
            Kind kind;
            qsizetype index = 0;
        };
        auto map = [&](std::int64_t n) -> Mapped {
            if (n < 0 || n > v.size())
                return {Kind::invalid};
            if (firstBreak < 0 || n < firstBreak)
                return {Kind::index, qsizetype(n)};
            // At or past the first line break the answer depends on how the application counts.
            test();
            if (counting == Counting::counts)
                return {Kind::index, qsizetype(n)};
            if (counting != Counting::skips)
                return {Kind::invalid};
            qsizetype i = 0;
            std::int64_t passed = 0;
            while (passed < n && i < v.size()) {
                if (!fieldtext::isLineBreak(v.at(i)))
                    ++passed;
                ++i;
            }
            if (passed < n)
                return {Kind::invalid};
            const QString prefix = detail_InsertionTarget::withoutBreaks(v.left(i));
            const qsizetype m = std::min<qsizetype>(k, prefix.size());
            if (prefix.left(m) != rangeText.left(m))
                return {Kind::invalid};
            if (i < v.size() && fieldtext::isLineBreak(v.at(i)))
                return {Kind::atBreak, i};
            return {Kind::index, i};
        };
        const Mapped start = map(range->location);
        if (start.kind == Kind::invalid)
            return std::nullopt;
        const Mapped end = length == 0 ? start : map(range->location + length);
        if (start.kind == Kind::atBreak || end.kind == Kind::atBreak) {
            if (end.kind == Kind::invalid)
                return std::nullopt;
            return CaretContext{QStringLiteral("\n"), QStringLiteral("\n"), std::nullopt, std::nullopt};
        }
        if (end.kind == Kind::invalid)
            return std::nullopt;
        const qsizetype s = start.index, e = end.index;
        if (e < s || e > v.size())
            return std::nullopt;
        return detail_InsertionTarget::contextFrom(fieldtext::graphemes(v.left(s)),
                                                   fieldtext::graphemes(v.mid(e)));
    }
    // A caller already on the snapshot queue reads here: a read posted to the queue it holds
    // would only wait out its budget.
    FieldTextAccessor* accessor = &fx;
    auto read = fx.snapshotQueue()->isCurrent()
                    ? std::optional(fieldContext(fx, 24, 16, std::nullopt))
                    : fx.snapshotRead<FieldContext>(std::chrono::milliseconds(150), [accessor] {
                          return fieldContext(*accessor, 24, 16, std::nullopt);
                      });
    if (!read || (!read->before && !read->after))
        return std::nullopt;
    return detail_InsertionTarget::contextFrom(
        read->before ? fieldtext::graphemes(*read->before) : QStringList(),
        read->after ? fieldtext::graphemes(*read->after) : QStringList());
}

} // namespace zv
