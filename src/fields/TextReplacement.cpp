#include "fields/TextReplacement.h"

#include "fields/InsertionTarget.h"

#include <QLocale>

namespace zv::detail_TextReplacement {

inline QString folded(const QString& s) {
    // Lower-casing without locale tailoring, as the words are compared.
    return s.normalized(QString::NormalizationForm_C).toLower();
}

inline bool isWordChar(char32_t c) {
    return QChar::isLetterOrNumber(c);
}

inline bool isCombiningMark(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The text between two document offsets of a marker editor.
inline std::optional<QString> markerText(FieldTextAccessor& fx, const AXElement& e, std::int64_t a,
                                         std::int64_t b) {
    auto ma = fx.marker(e, a);
    auto mb = ma ? fx.marker(e, b) : std::nullopt;
    auto range = mb ? fx.markerRange(e, *ma, *mb) : std::nullopt;
    auto v =
        range ? fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range) : std::nullopt;
    if (!v || !v->get<QString>())
        return std::nullopt;
    return *v->get<QString>();
}

// Whether the guard allows a write now; a refusal blocks every later write of the command.
inline bool mayWrite(LiveWriteGuard& guard) {
    if (guard.liveBlocked)
        return false;
    if (guard.liveMutationGuard && !guard.liveMutationGuard->holds()) {
        guard.liveBlocked = true;
        return false;
    }
    return true;
}

} // namespace zv::detail_TextReplacement

namespace zv {

QStringList phraseWords(const QString& phrase) {
    QStringList out;
    QString word;
    for (char32_t c : detail_TextReplacement::folded(phrase).toUcs4()) {
        if (detail_TextReplacement::isWordChar(c) ||
            (!word.isEmpty() && detail_TextReplacement::isCombiningMark(c))) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        out << word;
    return out;
}

std::vector<TextWord> textWords(const QString& text) {
    std::vector<TextWord> out;
    qsizetype start = -1;
    auto close = [&](qsizetype end) {
        if (start >= 0)
            out.push_back(
                TextWord{detail_TextReplacement::folded(text.mid(start, end - start)), start, end - start});
        start = -1;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // A combining mark belongs to the letter before it: a decomposed accent composes into
        // the word it stands in.
        if (detail_TextReplacement::isWordChar(c) ||
            (start >= 0 && detail_TextReplacement::isCombiningMark(c))) {
            if (start < 0)
                start = i;
        } else {
            close(i);
        }
        i += pair ? 2 : 1;
    }
    close(text.size());
    return out;
}

std::optional<PhraseMatch> findPhrase(const QString& phrase, const QString& text, std::int64_t limit,
                                      bool preferLast) {
    const QStringList p = phraseWords(phrase);
    const std::vector<TextWord> t = textWords(text);
    if (p.isEmpty() || t.size() < std::size_t(p.size()))
        return std::nullopt;
    std::vector<PhraseMatch> matches;
    for (std::size_t i = 0; i + std::size_t(p.size()) <= t.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < p.size() && all; ++k)
            all = t[i + std::size_t(k)].word == p[k];
        if (all) {
            const TextWord& last = t[i + std::size_t(p.size()) - 1];
            matches.push_back(PhraseMatch{t[i].start, last.start + last.length - t[i].start});
        }
    }
    if (matches.empty())
        return std::nullopt;
    if (preferLast)
        return matches.back();
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        if (it->start + it->length <= limit)
            return *it;
    return matches.front();
}

SearchResult searchNearCaret(FieldTextAccessor& fx, const QString& phrase, const AXElement& e, std::int64_t c,
                             std::int64_t length) {
    std::int64_t s = std::max<std::int64_t>(0, c - 400);
    const std::int64_t e1 = std::min<std::int64_t>(c + phrase.size() + 8, length);
    if (e1 < s)
        return search::Failed{QStringLiteral("search_back_read")};
    auto back = detail_TextReplacement::markerText(fx, e, s, e1);
    if (!back)
        return search::Failed{QStringLiteral("search_back_read")};
    QString window = *back;
    if (c - 400 > 0) {
        const QStringList g = fieldtext::graphemes(window);
        if (!g.isEmpty()) {
            s += g.first().size();
            window = window.mid(g.first().size());
        }
    }
    if (auto m = findPhrase(phrase, window, std::max<std::int64_t>(0, c - s), false); m && s + m->start <= c)
        return search::Found{s + m->start, s + m->start + m->length};
    const std::int64_t e2 = std::min<std::int64_t>(c + 400, length);
    if (c >= e2)
        return search::NotFound{c - 400 > 0};
    if (c < 0)
        return search::Failed{QStringLiteral("search_fwd_read")};
    auto forward = detail_TextReplacement::markerText(fx, e, c, e2);
    if (!forward)
        return search::Failed{QStringLiteral("search_fwd_read")};
    QString ahead = *forward;
    if (c + 400 < length) {
        const QStringList g = fieldtext::graphemes(ahead);
        if (!g.isEmpty())
            ahead.chop(g.last().size());
    }
    if (auto m = findPhrase(phrase, ahead, 0, false))
        return search::Found{c + m->start, c + m->start + m->length};
    return search::NotFound{c - 400 > 0 || c + 400 < length};
}

bool supportsTextOperation(FieldTextAccessor& fx, const AXElement& e) {
    if (!FieldTextAccessor::readPermitted())
        return false;
    const AXResult names = fx.ax().parameterizedAttributeNames(e);
    const auto* list = names.value.get<AXValue::Array>();
    if (!names.ok() || !list)
        return false;
    return std::find(list->begin(), list->end(), AXValue(QStringLiteral("AXTextOperation"))) != list->end();
}

std::variant<EditResult, SentTextOperation> sendTextOperation(FieldTextAccessor& fx, const AXElement& e,
                                                              std::int64_t a, std::int64_t b,
                                                              const QString& expected, const QString& r,
                                                              std::int64_t length, LiveWriteGuard& guard) {
    if (b < a || a < 0 || length < b)
        return edit::Refused{QStringLiteral("replace_domain")};
    auto ma = fx.marker(e, a);
    auto mb = ma ? fx.marker(e, b) : std::nullopt;
    auto range = mb ? fx.markerRange(e, *ma, *mb) : std::nullopt;
    if (!range)
        return edit::Refused{QStringLiteral("replace_target")};
    if (a < b) {
        auto n = fx.parameterizedValue(e, QStringLiteral("AXLengthForTextMarkerRange"), *range);
        if (!n || n->number().value_or(0) <= 0)
            return edit::Refused{QStringLiteral("replace_range_empty")};
    }
    auto current = fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range);
    if (!current || !current->get<QString>() || *current->get<QString>() != expected)
        return edit::Refused{QStringLiteral("replace_stale")};
    if (!detail_TextReplacement::mayWrite(guard))
        return edit::Refused{QStringLiteral("replace_proceed")};
    guard.liveWriteTried = true;
    AXValue::Array operation{AXValue(
        AXValue::Array{AXValue(AXValue::Array{QStringLiteral("AXTextOperationMarkerRanges"),
                                              AXValue(AXValue::Array{*range})}),
                       AXValue(AXValue::Array{QStringLiteral("AXTextOperationType"),
                                              QStringLiteral("TextOperationReplacePreserveCase")}),
                       AXValue(AXValue::Array{QStringLiteral("AXTextOperationReplacementString"), r}),
                       AXValue(AXValue::Array{QStringLiteral("AXTextOperationSmartReplace"), false})})};
    auto answer = fx.parameterizedValue(e, QStringLiteral("AXTextOperation"), operation.front());
    const auto* list = answer ? answer->get<AXValue::Array>() : nullptr;
    const QString reason =
        list && list->size() == 1 ? QStringLiteral("replace_verify") : QStringLiteral("replace_call");
    return SentTextOperation{a, a + r.size(), length + r.size() - (b - a), reason};
}

bool textOperationShows(FieldTextAccessor& fx, const AXElement& e, const SentTextOperation& sent,
                        const QString& r) {
    auto sel = fx.markerSelection(e);
    if (sel && sel->start == sent.start && sel->end == sent.newEnd && (r.isEmpty() || sel->text == r))
        return true;
    auto caret = fx.markerCaretAndLength(e);
    if (auto* ok = std::get_if<std::pair<MarkerOffset, MarkerOffset>>(&caret);
        ok && ok->second.raw == sent.newLength && sent.start <= sent.newEnd && sent.newEnd <= sent.newLength)
        return detail_TextReplacement::markerText(fx, e, sent.start, sent.newEnd) == r;
    return false;
}

std::optional<QString> markerText(FieldTextAccessor& fx, const AXElement& e, std::int64_t start,
                                  std::int64_t end) {
    return detail_TextReplacement::markerText(fx, e, start, end);
}

EditResult selectMarkerRange(FieldTextAccessor& fx, const AXElement& e, std::int64_t a, std::int64_t b,
                             std::int64_t length, LiveWriteGuard& guard) {
    if (length < b || b < a || a < 0)
        return edit::Refused{QStringLiteral("set_domain")};
    auto original = fx.attribute(e, QStringLiteral("AXSelectedTextMarkerRange"));
    auto before = fx.markerSelection(e);
    if (!original || !original->get<AXTextMarkerRange>() || !before)
        return edit::Refused{QStringLiteral("set_original")};
    auto ma = fx.marker(e, a);
    auto mb = ma ? fx.marker(e, b) : std::nullopt;
    auto range = mb ? fx.markerRange(e, *ma, *mb) : std::nullopt;
    if (!range)
        return edit::Refused{QStringLiteral("set_target")};
    if (a < b) {
        auto n = fx.parameterizedValue(e, QStringLiteral("AXLengthForTextMarkerRange"), *range);
        if (!n || n->number().value_or(0) <= 0)
            return edit::Refused{QStringLiteral("set_range_empty")};
    }
    auto text = fx.parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range);
    const std::optional<QString> expected =
        text && text->get<QString>() ? std::optional(*text->get<QString>()) : std::nullopt;
    if (!detail_TextReplacement::mayWrite(guard))
        return edit::Refused{QStringLiteral("set_proceed")};
    guard.liveWriteTried = true;
    fx.setAttribute(e, QStringLiteral("AXSelectedTextMarkerRange"), *range);
    auto after = fx.markerSelection(e);
    if (after && after->start == a && after->end == b && expected && after->text == expected)
        return edit::Done{*expected};
    if (!detail_TextReplacement::mayWrite(guard))
        return edit::Changed{QStringLiteral("set_mismatch_proceed")};
    guard.liveWriteTried = true;
    fx.setAttribute(e, QStringLiteral("AXSelectedTextMarkerRange"), *original);
    auto restored = fx.markerSelection(e);
    if (restored && restored->start == before->start && restored->end == before->end)
        return edit::Refused{QStringLiteral("set_mismatch_restored")};
    return edit::Changed{QStringLiteral("set_mismatch_unrestored")};
}

std::optional<QString> selectedText(FieldTextAccessor& fx, const AXElement& e) {
    return fx.stringAttribute(e, QStringLiteral("AXSelectedText"));
}

bool setSelectedRange(FieldTextAccessor& fx, std::int64_t location, std::int64_t length, const AXElement& e) {
    if (fx.setAttribute(e, QStringLiteral("AXSelectedTextRange"), AXRange{location, length}) != ax::kSuccess)
        return false;
    return fx.selectedRange(e) == AXRange{location, length};
}

std::optional<std::int64_t> characterCount(const QString& text, std::int64_t o1, std::int64_t o2) {
    const std::int64_t lo = std::min(o1, o2), hi = std::max(o1, o2);
    if (lo < 0 || text.size() < hi)
        return std::nullopt;
    auto inside = [&](std::int64_t i) { return i > 0 && i < text.size() && text.at(i).isLowSurrogate(); };
    if (inside(lo) || inside(hi))
        return std::nullopt;
    return fieldtext::graphemes(text.mid(lo, hi - lo)).size();
}

bool isPlaceholderAtStart(FieldTextAccessor& fx, const AXElement& e, const QString& value) {
    return !value.isEmpty() && fx.isWebContent(e) && fx.selectedRange(e) == AXRange{0, 0} &&
           fx.isPlaceholderText(e, value);
}

} // namespace zv
