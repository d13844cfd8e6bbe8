// "Scratch that", "select that" and the word at the caret.

#include "editing/EditCommandExecutor.h"
#include "editing/EditCommandSupport.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"

namespace zv::detail_EditCommandExecutorLastInsert {

using editsupport::generic;
using editsupport::outcome;
using editsupport::tr;

inline EditCommandExecutor::Refused cannotScratch(const char* detail) {
    return {QCoreApplication::translate("EditCommandExecutor", "Streichen nicht möglich"), tr(detail)};
}

inline const char* const kOtherField =
    QT_TRANSLATE_NOOP("EditCommandExecutor", "Das letzte Diktat steht in einem anderen Feld.");
inline const char* const kChanged =
    QT_TRANSLATE_NOOP("EditCommandExecutor", "Der Text im Feld hat sich geändert.");
inline const char* const kTooLong =
    QT_TRANSLATE_NOOP("EditCommandExecutor", "Das letzte Diktat ist dafür zu lang.");

} // namespace zv::detail_EditCommandExecutorLastInsert

namespace zv {

Task<EditCommandExecutor::LastInsertStatus> EditCommandExecutor::selectLastInsert() {
    using S = LastInsertStatus;
    if (insertStack_.empty())
        co_return S::emptyStack;
    if (!insertStack_.back().element)
        co_return S::unusable;
    const auto element = targetElement();
    if (!element || !recordMatchesTarget(int(insertStack_.size()) - 1, *element)) {
        insertStack_.clear();
        co_return S::otherField;
    }
    const QString text = insertStack_.back().text;
    const auto value = fx_.value(*element);
    if (!value)
        co_return S::unusable;
    const auto range = fx_.selectedRange(*element);
    if (!range || range->length != 0)
        co_return S::changed;
    const std::int64_t caret = range->location;
    const std::int64_t n = text.size();
    if (caret < n || value->size() < caret || value->mid(caret - n, n) != text)
        co_return S::changed;

    if (permitWrite() && setSelectedRange(fx_, caret - n, n, *element)) {
        const auto selected = selectedText(fx_, *element);
        if (!selected || *selected != text) {
            collapseSelection(caret, *element);
            co_return S::changed;
        }
        if (!fx_.isWebContent(*element))
            co_return S::selected;
        const bool awake = co_await zv::sleep(std::chrono::milliseconds(120));
        if (awake && fx_.selectedRange(*element) == AXRange{caret - n, n} &&
            selectedText(fx_, *element) == text)
            co_return S::selected;
        collapseSelection(caret, *element);
    }
    // By keys: Shift-Left once per character.
    const auto again = fx_.selectedRange(*element);
    if (!again || again->length != 0 || again->location != caret)
        co_return S::changed;
    const auto characters = characterCount(text, 0, n);
    if (!characters)
        co_return S::changed;
    if (*characters > kSynthesisStepCap)
        co_return S::tooLong;
    if (!permitWrite())
        co_return S::changed;
    press(keys::LeftArrow, ChordModifier::Shift, int(*characters));
    const AXElement target = *element;
    std::function<bool()> selected = [this, target, text] { return selectedText(fx_, target) == text; };
    const bool seen = co_await editsupport::pollFor(selected, editsupport::settleTime(int(*characters)),
                                                    std::chrono::milliseconds(5));
    if (seen)
        co_return S::selected;
    if (permitWrite())
        press(keys::RightArrow, ChordModifier::None, 1);
    co_return S::changed;
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::scratchLastInsert() {
    using namespace detail_EditCommandExecutorLastInsert;
    using S = LastInsertStatus;
    switch (co_await selectLastInsert()) {
    case S::emptyStack:
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Diktat zum Streichen"),
                          std::nullopt};
    case S::unusable:
        co_return generic();
    case S::otherField:
        co_return cannotScratch(kOtherField);
    case S::changed:
        co_return cannotScratch(kChanged);
    case S::tooLong:
        co_return cannotScratch(kTooLong);
    case S::selected:
        break;
    }
    const auto element = targetElement();
    if (!element)
        co_return generic();
    const auto context = verifiedSelection(*element, insertStack_.back().text);
    if (fx_.isWebContent(*element) && !context)
        co_return generic();
    if (!capabilityStillCurrent())
        co_return generic();
    if (!permitWrite())
        co_return generic();
    press(keys::Delete, ChordModifier::None, 1);
    if (context) {
        const QString expectedValue = QString(context->value).remove(context->location, context->length);
        const AXElement target = *element;
        std::function<bool()> check = [this, target, expectedValue] {
            return fx_.value(target) == expectedValue;
        };
        const bool seen = co_await editsupport::pollFor(check, std::chrono::milliseconds(800),
                                                        std::chrono::milliseconds(20));
        if (!seen) {
            insertStack_.clear();
            co_return FailedFieldUnclear{
                QCoreApplication::translate("EditCommandExecutor", "Befehl abgebrochen"),
                QCoreApplication::translate("EditCommandExecutor", "Prüfe den Text im Feld.")};
        }
    }
    if (!insertStack_.empty())
        insertStack_.pop_back();
    co_return Done{};
}

Task<bool> EditCommandExecutor::selectWordAtCaret() {
    const auto element = targetElement();
    if (!element)
        co_return false;
    const auto value = fx_.value(*element);
    const auto range = fx_.selectedRange(*element);
    if (!value || !range || range->length != 0)
        co_return false;
    const auto word = wordRange(range->location, *value);
    if (!word)
        co_return false;
    if (!capabilityStillCurrent())
        co_return false;
    const QString text = value->mid(word->start, word->end - word->start);
    const bool selectionSet =
        co_await setSelectionChecked(word->start, word->end - word->start, text, *element);
    if (selectionSet)
        co_return true;
    const Outcome keys = co_await moveByKeys(EditCommandAction::selectPhrase, word->start,
                                             word->end - word->start, text, *value, *element);
    co_return std::holds_alternative<Done>(keys);
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::selectLastInsertCommand() {
    using namespace detail_EditCommandExecutorLastInsert;
    using S = LastInsertStatus;
    if (const auto element = targetElement()) {
        const auto range = fx_.selectedRange(*element);
        if (range && range->length > 0)
            co_return Done{};
    }
    switch (co_await selectLastInsert()) {
    case S::selected:
        co_return Done{};
    case S::unusable:
        co_return generic();
    case S::tooLong:
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Markieren nicht möglich"),
                          tr(kTooLong)};
    default:
        break;
    }
    const bool wordSelected = co_await selectWordAtCaret();
    if (wordSelected)
        co_return Done{};
    co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Wort am Cursor"),
                      std::nullopt};
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::markerLastInsert(MarkerLastInsertMode mode,
                                                                         FieldEditSession* session) {
    using namespace detail_EditCommandExecutorLastInsert;
    const bool scratch = mode == MarkerLastInsertMode::scratch;
    const AXElement element = session->target.element;
    if (insertStack_.empty()) {
        if (scratch)
            co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Diktat zum Streichen"),
                              std::nullopt};
        const bool wordSelected = co_await selectMarkerWord(session);
        if (wordSelected)
            co_return Done{};
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Wort am Cursor"),
                          std::nullopt};
    }
    const InsertRecord newest = insertStack_.back();
    if (newest.element && !recordMatchesTarget(int(insertStack_.size()) - 1, element)) {
        insertStack_.clear();
        if (scratch)
            co_return cannotScratch(kOtherField);
        const bool wordSelected = co_await selectMarkerWord(session);
        if (wordSelected)
            co_return Done{};
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Wort am Cursor"),
                          std::nullopt};
    }
    const std::int64_t n = newest.text.size();
    const auto selection = fx_.markerSelection(element);
    bool usable = selection && selection->start == selection->end;
    const std::int64_t caret = selection ? selection->start : 0;
    const std::int64_t start = caret - n;
    usable = usable && start >= 0 && start <= session->documentLength &&
             markerText(fx_, element, start, caret) == newest.text;
    if (!usable) {
        if (scratch)
            co_return cannotScratch(kChanged);
        const bool wordSelected = co_await selectMarkerWord(session);
        if (wordSelected)
            co_return Done{};
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Kein Wort am Cursor"),
                          std::nullopt};
    }
    if (scratch) {
        co_await replaceMarkerRange(element, start, caret, newest.text, QString(),
                                    QStringLiteral("marker_scratch"), session);
        if (std::holds_alternative<FieldEditResult::Done>(session->result.value) && !insertStack_.empty())
            insertStack_.pop_back();
        co_return outcome(session->result,
                          QCoreApplication::translate("EditCommandExecutor", "Streichen nicht möglich"),
                          tr(kChanged));
    }
    if (session->terminalReached)
        session->result = {FieldEditResult::FailedPossiblyChanged{QStringLiteral("session_after_terminal")}};
    else if (session->mayProceed(QStringLiteral("marker_lastinsert_select")))
        session->result = editsupport::fromEdit(
            selectMarkerRange(fx_, element, start, caret, session->documentLength, guard_));
    co_return outcome(session->result,
                      QCoreApplication::translate("EditCommandExecutor", "Markieren hier nicht möglich"),
                      std::nullopt);
}

Task<bool> EditCommandExecutor::selectMarkerWord(FieldEditSession* session) {
    const AXElement element = session->target.element;
    const auto selection = fx_.markerSelection(element);
    if (!selection || selection->start != selection->end)
        co_return false;
    const std::int64_t c = selection->start;
    const std::int64_t from = std::max<std::int64_t>(0, c - 40);
    const std::int64_t to = std::min<std::int64_t>(c + 40, session->documentLength);
    const auto window = markerText(fx_, element, from, to);
    if (!window)
        co_return false;
    const auto word = wordRange(c - from, *window);
    if (!word)
        co_return false;
    const std::int64_t start = from + word->start, end = from + word->end;
    if (start < 0 || end > session->documentLength)
        co_return false;
    if (session->terminalReached) {
        session->result = {FieldEditResult::FailedPossiblyChanged{QStringLiteral("session_after_terminal")}};
        co_return false;
    }
    if (!session->mayProceed(QStringLiteral("marker_word_select")))
        co_return false;
    session->result =
        editsupport::fromEdit(selectMarkerRange(fx_, element, start, end, session->documentLength, guard_));
    co_return std::holds_alternative<FieldEditResult::Done>(session->result.value);
}

} // namespace zv
