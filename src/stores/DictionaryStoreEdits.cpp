// Editing the dictionary by hand: adding and removing words, and the replacement rules.

#include "stores/DictionaryStore.h"

namespace zv {

namespace detail_DictionaryStoreEdits {

using WL = DictionaryWordList;

// Spaces and tabs at both ends (line breaks stay).
QString trimSpacesAndTabs(const QString& text) {
    auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// The first `limit` Unicode scalar values.
QString firstScalars(const QString& text, qsizetype limit) {
    qsizetype scalars = 0, i = 0;
    while (i < text.size() && scalars < limit) {
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        ++scalars;
    }
    return text.left(i);
}

int rank(DictionaryStore::EntryOutcome outcome) {
    using O = DictionaryStore::EntryOutcome;
    switch (outcome) {
    case O::added:
        return 0;
    case O::empty:
        return 1;
    case O::duplicate:
        return 2;
    case O::tooManyWords:
        return 3;
    case O::tooLong:
        return 4;
    }
    return 0;
}

} // namespace detail_DictionaryStoreEdits

std::optional<DictionaryStore::EntryOutcome> DictionaryStore::checkTerm(const QString& term) {
    if (DictionaryWordList::scalarCount(term) > kMaxTermLength)
        return EntryOutcome::tooLong;
    if (DictionaryWordList::wordCount(term) > kMaxTermWords)
        return EntryOutcome::tooManyWords;
    return std::nullopt;
}

std::optional<DictionaryStore::EntryOutcome>
DictionaryStore::validateReplacementOriginal(const QString& original) {
    const QString trimmed = detail_DictionaryStoreEdits::trimSpacesAndTabs(original);
    if (trimmed.isEmpty())
        return std::nullopt;
    return checkTerm(trimmed);
}

DictionaryStore::EntryOutcome DictionaryStore::addWord(const QString& term) {
    using WL = DictionaryWordList;
    const QString t = term.trimmed();
    if (t.isEmpty())
        return EntryOutcome::empty;
    if (const auto objection = checkTerm(t))
        return *objection;
    for (const DictionaryWord& w : words_)
        if (WL::equalIgnoringCase(w.word, t))
            return EntryOutcome::duplicate;
    setWords(WL::normalizedWords(words_ + Words{{t, DictionaryWordSource::Manual, learningNow(), {}}}));
    markDirty(true);
    return EntryOutcome::added;
}

DictionaryStore::AddWordsResult DictionaryStore::addWords(const QStringList& terms) {
    using WL = DictionaryWordList;
    using detail_DictionaryStoreEdits::rank;
    AddWordsResult result;
    Words accepted;
    const WallTime now = learningNow();
    auto note = [&result](EntryOutcome candidate) {
        if (!result.rejection || rank(*result.rejection) < rank(candidate))
            result.rejection = candidate;
    };
    for (const QString& term : terms) {
        const QString t = term.trimmed();
        if (t.isEmpty()) {
            note(EntryOutcome::empty);
            continue;
        }
        if (const auto objection = checkTerm(t)) {
            note(*objection);
            continue;
        }
        auto same = [&t](const DictionaryWord& w) { return WL::equalIgnoringCase(w.word, t); };
        if (std::any_of(words_.cbegin(), words_.cend(), same) ||
            std::any_of(accepted.cbegin(), accepted.cend(), same)) {
            note(EntryOutcome::duplicate);
            continue;
        }
        accepted.append({t, DictionaryWordSource::Manual, now, {}});
        result.added.append(t);
    }
    if (accepted.isEmpty())
        return result;
    setWords(WL::normalizedWords(words_ + accepted));
    markDirty(true);
    return result;
}

void DictionaryStore::removeWord(const QString& text) {
    const bool found = std::any_of(words_.cbegin(), words_.cend(), [&text](const DictionaryWord& w) {
        return w.source == DictionaryWordSource::Manual && dictionaryTextsEqual(w.word, text);
    });
    if (!found)
        return;
    setWords(DictionaryWordList::forgetWord(text, words_));
    markDirty(true);
}

DictionaryStore::EntryOutcome DictionaryStore::addReplacement(const QString& original,
                                                              const QString& replacement) {
    using WL = DictionaryWordList;
    const QString o = original.trimmed();
    const QString r = detail_DictionaryStoreEdits::firstScalars(replacement.trimmed(), kMaxReplacementLength);
    if (o.isEmpty() || r.isEmpty())
        return EntryOutcome::empty;
    if (const auto objection = validateReplacementOriginal(o))
        return *objection;
    for (const ReplacementRule& rule : replacements_)
        if (WL::equalIgnoringCase(rule.original, o) && WL::equalIgnoringCase(rule.replacement, r))
            return EntryOutcome::duplicate;
    QList<ReplacementRule> rules = replacements_;
    rules.append({QUuid::createUuid(), o, r, true});
    setReplacements(std::move(rules));
    markDirty(true);
    return EntryOutcome::added;
}

DictionaryStore::EntryOutcome DictionaryStore::updateReplacement(const QUuid& id, const QString& original,
                                                                 const QString& replacement) {
    using WL = DictionaryWordList;
    const auto found = std::find_if(replacements_.cbegin(), replacements_.cend(),
                                    [&id](const ReplacementRule& rule) { return rule.id == id; });
    if (found == replacements_.cend())
        return EntryOutcome::empty;
    const qsizetype index = found - replacements_.cbegin();
    const QString o = original.trimmed();
    const QString r = detail_DictionaryStoreEdits::firstScalars(replacement.trimmed(), kMaxReplacementLength);
    if (o.isEmpty() || r.isEmpty())
        return EntryOutcome::empty;
    if (const auto objection = validateReplacementOriginal(o))
        return *objection;
    for (const ReplacementRule& rule : replacements_)
        if (rule.id != id && WL::equalIgnoringCase(rule.original, o) &&
            WL::equalIgnoringCase(rule.replacement, r))
            return EntryOutcome::duplicate;
    QList<ReplacementRule> rules = replacements_;
    rules[index].original = o;
    rules[index].replacement = r;
    setReplacements(std::move(rules));
    markDirty(true);
    return EntryOutcome::added;
}

void DictionaryStore::removeReplacement(const QUuid& id) {
    QList<ReplacementRule> rules = replacements_;
    if (rules.removeIf([&id](const ReplacementRule& rule) { return rule.id == id; }) == 0)
        return;
    setReplacements(std::move(rules));
    markDirty(true);
}

} // namespace zv
