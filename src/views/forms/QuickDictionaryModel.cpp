#include "views/forms/QuickDictionaryModel.h"

#include "stores/DictionaryStore.h"

#include <algorithm>

namespace zv {

QuickDictionaryModel::QuickDictionaryModel(DictionaryStore* store, const QString& prefill, QObject* parent)
    : QObject(parent), store_(store), draft_(prefill), pristinePrefill_(!prefill.isEmpty()) {}

void QuickDictionaryModel::setDraft(const QString& draft) {
    if (draft_ == draft)
        return;
    draft_ = draft;
    Q_EMIT draftChanged();
    if (pristinePrefill_) {
        pristinePrefill_ = false;
        Q_EMIT pristinePrefillChanged();
    }
}

void QuickDictionaryModel::setError(const QString& error) {
    if (error_ == error)
        return;
    error_ = error;
    Q_EMIT errorChanged();
}

void QuickDictionaryModel::submit(const QString& text, bool split) {
    using Outcome = DictionaryStore::EntryOutcome;
    const QStringList terms = split ? text.split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList{text};
    DictionaryStore::AddWordsResult result;
    if (store_)
        result = store_->addWords(terms);
    else
        result.rejection = Outcome::empty;

    if (!result.added.isEmpty()) {
        setError({});
        // A piece that is only white space or line breaks was never a term.
        const auto requested = std::count_if(terms.cbegin(), terms.cend(),
                                             [](const QString& t) { return !t.trimmed().isEmpty(); });
        const auto added = result.added.size();
        const auto skipped = std::max<qsizetype>(0, requested - added);
        if (skipped > 0)
            confirmation_ = tr("%1 hinzugefügt, %2 übersprungen").arg(added).arg(skipped);
        else if (added == 1)
            confirmation_ = tr("Hinzugefügt: %1").arg(result.added.first());
        else
            confirmation_ = tr("%1 Begriffe hinzugefügt").arg(added);
        Q_EMIT confirmationChanged();
        Q_EMIT closeRequested(true);
        return;
    }
    switch (result.rejection.value_or(Outcome::empty)) {
    case Outcome::tooLong:
    case Outcome::tooManyWords:
        setError(tr("Bitte einzelne Wörter oder kurze Begriffe – keine Sätze."));
        break;
    case Outcome::duplicate:
        setError(tr("Schon im Wörterbuch."));
        break;
    case Outcome::empty:
    case Outcome::added:
        setError(tr("Bitte einen Begriff eingeben."));
        break;
    }
}

void QuickDictionaryModel::commit() {
    submit(draft_, !pristinePrefill_);
    if (error_.isEmpty() && !draft_.isEmpty()) {
        draft_.clear();
        Q_EMIT draftChanged();
    }
}

void QuickDictionaryModel::cancel() {
    Q_EMIT closeRequested(false);
}

} // namespace zv
