// Phrase commands, the selection step, the selection edits and the marker path.

#include "editing/EditCommandExecutor.h"
#include "editing/EditCommandSupport.h"
#include "editing/EditPathCache.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace zv::detail_EditCommandExecutorEdits {

using editsupport::generic;
using editsupport::outcome;
using editsupport::tr;

inline EditCommandExecutor::Refused noSelection() {
    return {QCoreApplication::translate("EditCommandExecutor", "Nichts markiert"),
            QCoreApplication::translate("EditCommandExecutor", "Wähle zuerst den Text aus.")};
}

inline EditCommandExecutor::Refused notFound(const QStringList& phrases) {
    return {QCoreApplication::translate("EditCommandExecutor", "„%1“ nicht gefunden").arg(phrases.value(0)),
            std::nullopt};
}

inline QString refusalTitle(EditCommandAction action) {
    return action == EditCommandAction::selectPhrase
               ? QCoreApplication::translate("EditCommandExecutor", "Markieren hier nicht möglich")
               : QCoreApplication::translate("EditCommandExecutor", "Cursor ließ sich nicht setzen");
}

// The first code point of `text` from `index`, none at the end.
inline std::optional<char32_t> codePointAt(const QString& text, std::int64_t index) {
    if (index < 0 || index >= text.size())
        return std::nullopt;
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

// A space before and no letter or digit after (or the text's end): the space goes with the deletion.
inline bool spaceRuleApplies(std::optional<char32_t> before, std::optional<char32_t> after) {
    return before && EditCommandExecutor::isSpaceCharacter(*before) &&
           (!after || !QChar::isLetterOrNumber(*after));
}

} // namespace zv::detail_EditCommandExecutorEdits

namespace zv {

bool EditCommandExecutor::isSpaceCharacter(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x202F;
}

QString EditCommandExecutor::transformCase(EditCommandAction action, const QString& text) {
    const QLocale locale;
    if (action == EditCommandAction::allCapsSelection)
        return locale.toUpper(text);
    if (action == EditCommandAction::lowercaseSelection)
        return locale.toLower(text);
    qsizetype i = 0;
    while (i < text.size()) {
        const auto c = detail_EditCommandExecutorEdits::codePointAt(text, i);
        const qsizetype width = *c > 0xFFFF ? 2 : 1;
        if (QChar::isLetter(*c))
            return text.left(i) + locale.toUpper(text.mid(i, width)) + locale.toLower(text.mid(i + width));
        i += width;
    }
    return text;
}

std::optional<EditCommandExecutor::WordRange> EditCommandExecutor::wordRange(std::int64_t position,
                                                                             const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    std::optional<WordRange> endsAt, startsAt;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString segment = text.mid(start, end - start);
        bool isWord = false;
        for (char32_t c : segment.toUcs4())
            isWord = isWord || QChar::isLetterOrNumber(c);
        if (isWord) {
            if (start < position && position < end)
                return WordRange{start, end};
            if (end == position)
                endsAt = WordRange{start, end};
            if (start == position) {
                startsAt = WordRange{start, end};
                break;
            }
            if (start > position)
                break;
        }
        start = end;
    }
    return endsAt ? endsAt : startsAt;
}

// ---- the selection step ----

Task<bool> EditCommandExecutor::setSelectionChecked(std::int64_t location, std::int64_t length,
                                                    std::optional<QString> expected, AXElement element) {
    if (!permitWrite())
        co_return false;
    if (!setSelectedRange(fx_, location, length, element))
        co_return false;
    if (expected) {
        const auto text = selectedText(fx_, element);
        if (text && *text != *expected) {
            collapseSelection(location, element);
            co_return false;
        }
    }
    if (!fx_.isWebContent(element))
        co_return true;
    // Some pages move the selection back a moment later.
    const bool awake = co_await zv::sleep(std::chrono::milliseconds(120));
    if (awake) {
        const bool same = fx_.selectedRange(element) == AXRange{location, length};
        const auto text = expected ? selectedText(fx_, element) : std::nullopt;
        if (same && (!expected || text == expected))
            co_return true;
    }
    collapseSelection(location, element);
    co_return false;
}

void EditCommandExecutor::collapseSelection(std::int64_t location, const AXElement& element) {
    const auto range = fx_.selectedRange(element);
    if (!range || range->length == 0)
        return;
    if (!permitWrite())
        return;
    if (setSelectedRange(fx_, location, 0, element))
        return;
    if (permitWrite())
        press(keys::RightArrow, ChordModifier::None, 1);
}

Task<bool> EditCommandExecutor::waitForStableSelection(AXElement element) {
    std::optional<AXRange> previous;
    for (int i = 0; i < 20; ++i) {
        const bool awake = co_await zv::sleep(std::chrono::milliseconds(30));
        if (!awake)
            co_return false;
        const auto now = fx_.selectedRange(element);
        if (now && previous && *now == *previous)
            co_return true;
        previous = now;
    }
    co_return false;
}

// ---- phrase commands ----

Task<EditCommandExecutor::Outcome>
EditCommandExecutor::phraseCommand(EditCommandAction action, QStringList phrases,
                                   std::optional<QString> pathKey,
                                   std::optional<SelectionPathOverride> mode) {
    using namespace detail_EditCommandExecutorEdits;
    if (mode == SelectionPathOverride::off)
        co_return generic();
    const auto element = targetElement();
    if (!element)
        co_return generic();
    const auto value = fx_.value(*element);
    if (!value)
        co_return generic();
    if (isPlaceholderAtStart(fx_, *element, *value))
        co_return notFound(phrases);
    const auto range = fx_.selectedRange(*element);
    std::optional<PhraseMatch> match;
    for (const QString& phrase : phrases) {
        match = findPhrase(phrase, *value, range ? range->location : 0, !range);
        if (match)
            break;
    }
    if (!match)
        co_return notFound(phrases);
    const std::int64_t location =
        action == EditCommandAction::insertAfterPhrase ? match->start + match->length : match->start;
    const std::int64_t length = action == EditCommandAction::selectPhrase ? match->length : 0;
    const std::optional<QString> expected = action == EditCommandAction::selectPhrase
                                                ? std::optional(value->mid(match->start, match->length))
                                                : std::nullopt;
    if (!capabilityStillCurrent())
        co_return generic();
    const Refused refusal{refusalTitle(action), std::nullopt};
    const QString expectedText = expected.value_or(QString());
    if (mode == SelectionPathOverride::ax) {
        const bool selectionSet = co_await setSelectionChecked(location, length, expected, *element);
        if (selectionSet)
            co_return Done{};
        co_return refusal;
    }
    if (mode == SelectionPathOverride::synthesis)
        co_return co_await moveByKeys(action, match->start, match->length, expectedText, *value, *element);
    const auto known = pathCache_ ? pathCache_->axSetWorks(pathKey) : std::nullopt;
    if (known != false) {
        const bool selectionSet = co_await setSelectionChecked(location, length, expected, *element);
        if (selectionSet) {
            if (pathCache_)
                pathCache_->record(true, pathKey);
            co_return Done{};
        }
        if (pathCache_)
            pathCache_->record(false, pathKey);
        co_return co_await moveByKeys(action, match->start, match->length, expectedText, *value, *element);
    }
    Outcome keys = co_await moveByKeys(action, match->start, match->length, expectedText, *value, *element);
    if (!std::holds_alternative<Refused>(keys))
        co_return keys;
    // The keys failed where the accessibility path did too once: try it again on a calm field.
    const bool stable = co_await waitForStableSelection(*element);
    if (!stable)
        co_return keys;
    const bool selectionSet = co_await setSelectionChecked(location, length, expected, *element);
    if (!selectionSet)
        co_return keys;
    if (pathCache_)
        pathCache_->record(true, pathKey);
    co_return Done{};
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::markerPhrase(EditCommandAction action,
                                                                     QStringList phrases,
                                                                     FieldEditSession* session,
                                                                     std::int64_t caret) {
    using namespace detail_EditCommandExecutorEdits;
    const AXElement element = session->target.element;
    bool cutShort = false;
    for (const QString& phrase : phrases) {
        const SearchResult found = searchNearCaret(fx_, phrase, element, caret, session->documentLength);
        if (std::holds_alternative<search::Failed>(found))
            co_return generic();
        if (const auto* nf = std::get_if<search::NotFound>(&found)) {
            cutShort = cutShort || nf->truncated;
            continue;
        }
        const auto m = std::get<search::Found>(found);
        std::int64_t start = m.start, end = m.end;
        if (action == EditCommandAction::insertBeforePhrase)
            end = start;
        else if (action == EditCommandAction::insertAfterPhrase)
            start = end;
        if (session->mayProceed(QStringLiteral("marker_set")))
            session->result = editsupport::fromEdit(
                selectMarkerRange(fx_, element, start, end, session->documentLength, guard_));
        co_return outcome(session->result, refusalTitle(action), std::nullopt);
    }
    if (cutShort)
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Stelle zu weit vom Cursor"),
                          std::nullopt};
    co_return notFound(phrases);
}

// ---- selection edits ----

std::optional<EditCommandExecutor::VerifiedSelection>
EditCommandExecutor::verifiedSelection(const AXElement& element, const QString& expected) {
    if (!fx_.isWebContent(element))
        return std::nullopt;
    const auto value = fx_.value(element);
    const auto range = fx_.selectedRange(element);
    if (!value || !range || range->length <= 0 || range->location < 0 ||
        range->location + range->length > value->size())
        return std::nullopt;
    if (value->mid(range->location, range->length) != expected)
        return std::nullopt;
    return VerifiedSelection{*value, range->location, range->length};
}

Task<bool> EditCommandExecutor::pageSelectionHolds(AXElement element, VerifiedSelection context,
                                                   QString selected) {
    // A page whose selection moves under our feet is left alone.
    const bool awake = co_await zv::sleep(std::chrono::milliseconds(120));
    if (!awake)
        co_return false;
    co_return fx_.selectedRange(element) == AXRange{context.location, context.length} &&
        selectedText(fx_, element) == selected;
}

Task<bool> EditCommandExecutor::fieldComesToShow(AXElement element, QString expectedValue) {
    std::function<bool()> check = [this, element, expectedValue] {
        return fx_.value(element) == expectedValue;
    };
    const bool seen =
        co_await editsupport::pollFor(check, std::chrono::milliseconds(800), std::chrono::milliseconds(20));
    co_return seen;
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::deleteSelectionRange() {
    using namespace detail_EditCommandExecutorEdits;
    const auto element = targetElement();
    if (!element)
        co_return generic();
    const auto selected = selectedText(fx_, *element);
    if (!selected)
        co_return generic();
    if (selected->isEmpty())
        co_return noSelection();
    const auto context = verifiedSelection(*element, *selected);
    std::optional<QString> value;
    std::optional<AXRange> range;
    if (fx_.isWebContent(*element)) {
        if (!context)
            co_return generic();
        const bool holds = co_await pageSelectionHolds(*element, *context, *selected);
        if (!holds)
            co_return generic();
        value = context->value;
        range = AXRange{context->location, context->length};
    } else {
        value = fx_.value(*element);
        range = fx_.selectedRange(*element);
        if (!value || !range || range->length <= 0) {
            value.reset();
            range.reset();
        }
    }
    bool withSpace = false;
    if (value && range)
        withSpace = spaceRuleApplies(range->location > 0
                                         ? std::optional<char32_t>(value->at(range->location - 1).unicode())
                                         : std::nullopt,
                                     codePointAt(*value, range->location + range->length));
    if (!capabilityStillCurrent())
        co_return generic();
    if (!permitWrite())
        co_return generic();
    press(keys::Delete, ChordModifier::None, 1);
    if (withSpace) {
        if (!permitWrite())
            co_return FailedFieldUnclear{
                QCoreApplication::translate("EditCommandExecutor", "Befehl abgebrochen"),
                QCoreApplication::translate("EditCommandExecutor", "Prüfe den Text im Feld.")};
        press(keys::Delete, ChordModifier::None, 1);
    }
    if (context) {
        const std::int64_t from = context->location - (withSpace ? 1 : 0);
        const QString expectedValue =
            QString(context->value).remove(from, context->location + context->length - from);
        const bool seen = co_await fieldComesToShow(*element, expectedValue);
        if (!seen)
            co_return FailedFieldUnclear{
                QCoreApplication::translate("EditCommandExecutor", "Befehl abgebrochen"),
                QCoreApplication::translate("EditCommandExecutor", "Prüfe den Text im Feld.")};
    }
    co_return Done{};
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::caseChangeRange(EditCommandAction action) {
    using namespace detail_EditCommandExecutorEdits;
    const auto element = targetElement();
    if (!element)
        co_return generic();
    const auto selected = selectedText(fx_, *element);
    if (!selected)
        co_return generic();
    if (selected->isEmpty())
        co_return noSelection();
    const QString converted = transformCase(action, *selected);
    if (fx_.isSecureFieldFocused())
        co_return generic();
    const auto context = verifiedSelection(*element, *selected);
    if (fx_.isWebContent(*element)) {
        if (!context)
            co_return generic();
        const bool holds = co_await pageSelectionHolds(*element, *context, *selected);
        if (!holds)
            co_return generic();
    }
    if (!capabilityStillCurrent())
        co_return generic();
    if (!permitWrite())
        co_return generic();
    if (keys_)
        keys_->typeText(converted);
    if (context) {
        const QString expectedValue =
            QString(context->value).replace(context->location, context->length, converted);
        const bool seen = co_await fieldComesToShow(*element, expectedValue);
        if (!seen)
            co_return FailedFieldUnclear{
                QCoreApplication::translate("EditCommandExecutor", "Befehl abgebrochen"),
                QCoreApplication::translate("EditCommandExecutor", "Prüfe den Text im Feld.")};
    }
    co_return Done{};
}

// ---- the marker path ----

Task<EditCommandExecutor::Outcome>
EditCommandExecutor::performOnMarkers(EditCommandAction action, QStringList arguments,
                                      std::optional<SelectionPathOverride> mode, FieldCapability capability) {
    using namespace detail_EditCommandExecutorEdits;
    using A = EditCommandAction;
    if (!capability.element)
        co_return generic();
    const AXElement element = *capability.element;
    const auto markers = fx_.markerCaretAndLength(element);
    const auto* caretAndLength = std::get_if<std::pair<MarkerOffset, MarkerOffset>>(&markers);
    if (!caretAndLength)
        co_return generic();
    FieldEditSession session;
    session.target = FieldEditTarget{element, capability, &fx_};
    session.deadline = Scheduler::current().uptime() + FieldEditSession::kLifetime;
    session.documentLength = caretAndLength->second.raw;
    const std::int64_t caret = caretAndLength->first.raw;

    switch (action) {
    case A::scratchThat:
        co_return co_await markerLastInsert(MarkerLastInsertMode::scratch, &session);
    case A::selectLastInsert: {
        const auto selection = fx_.markerSelection(element);
        if (selection && selection->end > selection->start)
            co_return Done{};
        co_return co_await markerLastInsert(MarkerLastInsertMode::select, &session);
    }
    case A::deleteSelection: {
        const auto selection = fx_.markerSelection(element);
        if (!selection)
            co_return generic();
        if (selection->end <= selection->start || !selection->text || selection->text->isEmpty())
            co_return noSelection();
        std::int64_t start = selection->start;
        QString expected = *selection->text;
        const auto before = selection->start > 0
                                ? markerText(fx_, element, selection->start - 1, selection->start)
                                : std::nullopt;
        const std::int64_t afterEnd = std::min<std::int64_t>(selection->end + 2, session.documentLength);
        const auto after = selection->end < session.documentLength
                               ? markerText(fx_, element, selection->end, afterEnd)
                               : std::nullopt;
        const auto beforeChar =
            before && before->size() == 1 ? std::optional<char32_t>(before->at(0).unicode()) : std::nullopt;
        if (spaceRuleApplies(beforeChar, after ? codePointAt(*after, 0) : std::nullopt)) {
            start -= 1;
            expected = *before + expected;
        }
        co_await replaceMarkerRange(element, start, selection->end, expected, QString(),
                                    QStringLiteral("marker_delete"), &session);
        co_return outcome(session.result, generic().title, generic().detail);
    }
    case A::allCapsSelection:
    case A::lowercaseSelection:
    case A::capitalizeSelection: {
        const auto selection = fx_.markerSelection(element);
        if (!selection || !selection->text || selection->text->isEmpty() ||
            selection->end <= selection->start)
            co_return noSelection();
        const QString converted = transformCase(action, *selection->text);
        co_await replaceMarkerRange(element, selection->start, selection->end, *selection->text, converted,
                                    QStringLiteral("marker_format"), &session);
        co_return outcome(session.result, generic().title, generic().detail);
    }
    case A::selectPhrase:
    case A::insertBeforePhrase:
    case A::insertAfterPhrase:
        if (mode == SelectionPathOverride::off)
            co_return generic();
        co_return co_await markerPhrase(action, std::move(arguments), &session, caret);
    default:
        break;
    }
    co_return generic();
}

Task<bool> EditCommandExecutor::replaceMarkerRange(AXElement element, std::int64_t start, std::int64_t end,
                                                   QString expected, QString replacement, QString step,
                                                   FieldEditSession* session) {
    using namespace detail_EditCommandExecutorEdits;
    using std::chrono::milliseconds;
    const bool operations = supportsTextOperation(fx_, element);
    if (session->terminalReached) {
        session->result = {
            FieldEditResult::FailedPossiblyChanged{operations ? QStringLiteral("session_double_terminal")
                                                              : QStringLiteral("session_after_terminal")}};
        co_return false;
    }
    if (operations) {
        if (!session->mayProceed(step + QStringLiteral("_replace")))
            co_return false;
        session->terminalReached = true;
        auto sent = sendTextOperation(fx_, element, start, end, expected, replacement,
                                      session->documentLength, guard_);
        if (const auto* refused = std::get_if<EditResult>(&sent)) {
            session->result = editsupport::fromEdit(*refused);
            co_return false;
        }
        const SentTextOperation operation = std::get<SentTextOperation>(sent);
        std::function<bool()> shows = [this, element, operation, replacement] {
            return textOperationShows(fx_, element, operation, replacement);
        };
        const bool done = co_await editsupport::pollFor(shows, milliseconds(400), milliseconds(20));
        session->result = done ? FieldEditResult{FieldEditResult::Done{}}
                               : FieldEditResult{FieldEditResult::FailedPossiblyChanged{operation.reason}};
        co_return done;
    }
    // Select, delete, then type.
    if (!session->mayProceed(step + QStringLiteral("_select")))
        co_return false;
    const FieldEditResult selected =
        editsupport::fromEdit(selectMarkerRange(fx_, element, start, end, session->documentLength, guard_));
    if (!std::holds_alternative<FieldEditResult::Done>(selected.value)) {
        session->result = selected;
        co_return false;
    }
    if (!session->mayProceed(step + QStringLiteral("_mutate")))
        co_return false;
    session->terminalReached = true;
    if (!permitWrite()) {
        session->result = {FieldEditResult::RefusedUnchanged{step + QStringLiteral("_page")}};
        co_return false;
    }
    press(keys::Delete, ChordModifier::None, 1);
    const std::int64_t deleted = end - start;
    const std::int64_t openedLength = session->documentLength;
    std::function<bool()> gone = [this, element, start, deleted, openedLength] {
        const auto selection = fx_.markerSelection(element);
        if (selection && selection->start == start && selection->end == start)
            return true;
        if (deleted <= 0)
            return false;
        const auto now = fx_.markerCaretAndLength(element);
        const auto* ok = std::get_if<std::pair<MarkerOffset, MarkerOffset>>(&now);
        return ok && ok->second.raw == openedLength - deleted;
    };
    const bool seen = co_await editsupport::pollFor(gone, milliseconds(800), milliseconds(20));
    if (!seen) {
        session->result = {FieldEditResult::FailedPossiblyChanged{step + QStringLiteral("_delete_verify")}};
        co_return false;
    }
    if (replacement.isEmpty()) {
        session->result = {FieldEditResult::Done{}};
        co_return true;
    }
    if (!session->target.stillCurrent()) {
        session->result = {FieldEditResult::FailedPossiblyChanged{step + QStringLiteral("_reval_type")}};
        co_return false;
    }
    if (!permitWrite()) {
        session->result = {FieldEditResult::FailedPossiblyChanged{step + QStringLiteral("_page_type")}};
        co_return false;
    }
    if (keys_)
        keys_->typeText(replacement);
    const std::int64_t grown = replacement.size() - deleted;
    std::function<bool()> typed = [this, element, start, replacement, openedLength, grown] {
        const auto now = fx_.markerCaretAndLength(element);
        const auto* ok = std::get_if<std::pair<MarkerOffset, MarkerOffset>>(&now);
        return ok && ok->second.raw - openedLength == grown &&
               markerText(fx_, element, start, start + replacement.size()) == replacement;
    };
    const bool done = co_await editsupport::pollFor(typed, milliseconds(900), milliseconds(20));
    session->result =
        done ? FieldEditResult{FieldEditResult::Done{}}
             : FieldEditResult{FieldEditResult::FailedPossiblyChanged{step + QStringLiteral("_type_verify")}};
    co_return done;
}

} // namespace zv
