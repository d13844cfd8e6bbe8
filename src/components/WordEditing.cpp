#include "components/WordEditing.h"

#include "models/EditCommand.h"

namespace zv {

namespace wordchips {

QString normalized(const QString& draft) {
    qsizetype begin = 0;
    qsizetype end = draft.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(draft.at(begin)))
        ++begin;
    while (end > begin && blank(draft.at(end - 1)))
        --end;
    return draft.mid(begin, end - begin).toLower();
}

QStringList added(const QStringList& words, const QString& draft) {
    const QString word = normalized(draft);
    if (word.isEmpty() || words.contains(word))
        return words;
    return words + QStringList{word};
}

QStringList removed(const QStringList& words, const QString& word) {
    QStringList rest = words;
    rest.removeAll(word);
    return rest;
}

} // namespace wordchips

namespace wakeword {

QString normalized(const QString& draft) {
    return draft.trimmed().toLower();
}

QString current(const QStringList& triggers) {
    return triggers.isEmpty() ? QString() : triggers.first();
}

bool isCommand(const QString& word) {
    return EditCommandSpec::lookup(word).has_value();
}

Commit commit(const QStringList& triggers, const QString& draft) {
    Q_UNUSED(triggers);
    const QString word = normalized(draft);
    if (word.isEmpty())
        return {Commit::Outcome::close, {}};
    if (isCommand(word))
        return {Commit::Outcome::showHint, {}};
    return {Commit::Outcome::store, {word}};
}

std::optional<QStringList> onClose(const QStringList& triggers, const QString& draft) {
    const QString word = normalized(draft);
    if (word.isEmpty() || word == current(triggers) || isCommand(word))
        return std::nullopt;
    return QStringList{word};
}

} // namespace wakeword

QString ZVWordRules::wakeCommitOutcome(const QString& draft) const {
    using O = wakeword::Commit::Outcome;
    switch (wakeword::commit({}, draft).outcome) {
    case O::close:
        return QStringLiteral("close");
    case O::showHint:
        return QStringLiteral("hint");
    case O::store:
        break;
    }
    return QStringLiteral("store");
}

QVariant ZVWordRules::wakeClose(const QStringList& triggers, const QString& draft) const {
    const std::optional<QStringList> stored = wakeword::onClose(triggers, draft);
    return stored ? QVariant(*stored) : QVariant();
}

} // namespace zv
