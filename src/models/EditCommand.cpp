#include "models/EditCommand.h"

#include "models/DictationCommand.h"

#include <QTextBoundaryFinder>

#include <array>

namespace zv {

namespace detail_EditCommand {

using namespace Qt::StringLiterals;

constexpr std::array<const char16_t*, 15> kActionNames{
    u"undo",
    u"scratchThat",
    u"deleteSelection",
    u"allCapsSelection",
    u"lowercaseSelection",
    u"capitalizeSelection",
    u"selectLastInsert",
    u"goToParagraphEnd",
    u"goToParagraphStart",
    u"goToLineEnd",
    u"goToLineStart",
    u"addToDictionary",
    u"selectPhrase",
    u"insertBeforePhrase",
    u"insertAfterPhrase",
};

std::vector<EditCommandSpec> buildCatalogue() {
    using A = EditCommandAction;
    return {
        {A::undo, {u"rückgängig"_s, u"mach das rückgängig"_s}, {u"undo that"_s, u"undo"_s}, {}, {}, false},
        {A::scratchThat, {u"streich das"_s, u"streiche das"_s}, {u"scratch that"_s}, {}, {}, false},
        {A::deleteSelection, {u"lösch das"_s, u"lösche das"_s}, {u"delete that"_s}, {}, {}, false},
        {A::allCapsSelection, {u"alles groß"_s}, {u"all caps that"_s}, {}, {}, false},
        {A::lowercaseSelection,
         {u"alles klein"_s, u"schreib das klein"_s},
         {u"lowercase that"_s, u"no caps that"_s},
         {},
         {},
         false},
        {A::capitalizeSelection, {u"schreib das groß"_s}, {u"cap that"_s}, {}, {}, false},
        {A::goToParagraphEnd,
         {u"ans absatzende"_s, u"zum absatzende"_s},
         {u"go to end of paragraph"_s},
         {},
         {},
         false},
        {A::goToParagraphStart, {u"zum absatzanfang"_s}, {u"go to beginning of paragraph"_s}, {}, {}, false},
        {A::goToLineEnd, {u"zum zeilenende"_s, u"ans zeilenende"_s}, {u"go to end of line"_s}, {}, {}, false},
        {A::goToLineStart, {u"zum zeilenanfang"_s}, {u"go to beginning of line"_s}, {}, {}, false},
        {A::addToDictionary, {u"ins wörterbuch"_s}, {u"add to dictionary"_s}, {}, {}, false},
        {A::selectLastInsert, {u"markier das"_s, u"markiere das"_s}, {u"select that"_s}, {}, {}, false},
        {A::selectPhrase, {u"markiere"_s, u"markier"_s}, {u"select"_s}, {}, {}, true},
        {A::insertBeforePhrase, {u"einfügen vor"_s}, {u"insert before"_s}, {u"einfügen for"_s}, {}, true},
        {A::insertAfterPhrase, {u"einfügen nach"_s}, {u"insert after"_s}, {}, {}, true},
    };
}

// A phrase from either catalogue with its comparable form, in lookup order.
struct LookupEntry {
    QString normalized;
    QString phrase;
};

std::vector<LookupEntry> buildLookup() {
    std::vector<LookupEntry> entries;
    auto add = [&](const QStringList& phrases) {
        for (const auto& phrase : phrases)
            entries.push_back({EditCommandSpec::normalize(phrase), phrase});
    };
    for (const auto& command : EditCommandSpec::all()) {
        add(command.phrasesDE);
        add(command.phrasesEN);
        add(command.mishearingsDE);
        add(command.mishearingsEN);
    }
    for (const auto& command : DictationCommandSpec::all()) {
        add(command.phrases);
        add(command.phrasesEN);
    }
    return entries;
}

// Whether a user-perceived character counts as a letter or a number, judged by its first code point.
bool isAlphanumericCluster(QStringView cluster) {
    const char32_t first = QChar::isHighSurrogate(cluster[0].unicode()) && cluster.size() > 1
                               ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                               : char32_t(cluster[0].unicode());
    return QChar::isLetterOrNumber(first);
}

bool isAsciiAlphanumeric(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Cuts non-alphanumeric characters from both ends, walking whole grapheme clusters.
QStringView trimNonAlphanumeric(const QString& text) {
    const QStringView view(text);
    const qsizetype n = text.size();
    auto isAsciiAt = [&](qsizetype i) { return i < 0 || i >= n || text[i].unicode() < 0x80; };

    // ASCII ends, the usual case, need no boundary analysis: between two ASCII characters there is
    // always a cluster boundary (CR LF aside, which is trimmed whole anyway).
    qsizetype start = 0;
    while (start < n && isAsciiAt(start) && !isAsciiAlphanumeric(text[start]) && isAsciiAt(start + 1))
        ++start;
    qsizetype end = n;
    while (end > start && isAsciiAt(end - 1) && !isAsciiAlphanumeric(text[end - 1]) && isAsciiAt(end - 2))
        --end;
    if (start == end)
        return {};
    const bool startDone = isAsciiAlphanumeric(text[start]);
    const bool endDone = isAsciiAlphanumeric(text[end - 1]) && isAsciiAt(end - 2);
    if (startDone && endDone)
        return view.sliced(start, end - start);

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (!startDone && start < end) {
        finder.setPosition(start);
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || isAlphanumericCluster(view.sliced(start, next - start)))
            break;
        start = next;
    }
    while (!endDone && end > start) {
        finder.setPosition(end);
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < start || isAlphanumericCluster(view.sliced(previous, end - previous)))
            break;
        end = previous;
    }
    return view.sliced(start, std::max<qsizetype>(0, end - start));
}

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Pieces between single spaces, empty pieces ignored.
int wordCount(QStringView text) {
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c == u' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

} // namespace detail_EditCommand

QString toRaw(EditCommandAction action) {
    return QString::fromUtf16(detail_EditCommand::kActionNames[static_cast<std::size_t>(action)]);
}

const std::set<EditCommandAction>& fieldEditActions() {
    static const std::set<EditCommandAction> actions = [] {
        std::set<EditCommandAction> all(RawCases<EditCommandAction>::all.begin(),
                                        RawCases<EditCommandAction>::all.end());
        all.erase(EditCommandAction::addToDictionary);
        return all;
    }();
    return actions;
}

bool isSelectionCommand(EditCommandAction action) {
    switch (action) {
    case EditCommandAction::deleteSelection:
    case EditCommandAction::allCapsSelection:
    case EditCommandAction::lowercaseSelection:
    case EditCommandAction::capitalizeSelection:
    case EditCommandAction::selectLastInsert:
    case EditCommandAction::addToDictionary:
    case EditCommandAction::selectPhrase:
        return true;
    default:
        return false;
    }
}

const std::vector<EditCommandSpec>& EditCommandSpec::all() {
    static const std::vector<EditCommandSpec> catalogue = detail_EditCommand::buildCatalogue();
    return catalogue;
}

QString EditCommandSpec::normalize(const QString& text) {
    // Plain ASCII is already composed; skipping the normaliser keeps the common case cheap.
    QString lowered = detail_EditCommand::isAscii(text)
                          ? text.toLower()
                          : text.normalized(QString::NormalizationForm_C).toLower();
    const QStringView trimmed = detail_EditCommand::trimNonAlphanumeric(lowered);
    QString result;
    result.reserve(trimmed.size());
    bool pendingSpace = false;
    for (const QChar c : trimmed) {
        if (c.isSpace()) {
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result.append(u' ');
        pendingSpace = false;
        result.append(c);
    }
    return result;
}

std::pair<bool, bool> EditCommandSpec::languageFlags(const QString& languageCode) {
    const QString code = languageCode.toLower();
    const bool german = code == u"de" || code.startsWith(u"de-");
    const bool english = code == u"en" || code.startsWith(u"en-");
    return {german, english};
}

QStringList EditCommandSpec::vocabularyPhrases(const QString& languageCode, bool includeSelectionCommands) {
    const auto [german, english] = languageFlags(languageCode);
    QStringList phrases;
    for (const auto& command : all()) {
        if (!includeSelectionCommands && isSelectionCommand(command.action))
            continue;
        // Of the German phrases, only those of these three actions go to the service.
        const bool germanWanted = command.action == EditCommandAction::scratchThat ||
                                  command.action == EditCommandAction::goToParagraphEnd ||
                                  command.action == EditCommandAction::goToLineEnd;
        if (german && germanWanted)
            phrases += command.phrasesDE;
        if (english)
            phrases += command.phrasesEN;
    }
    return phrases;
}

std::optional<QString> EditCommandSpec::lookup(const QString& wordOrPhrase) {
    static const std::vector<detail_EditCommand::LookupEntry> entries = detail_EditCommand::buildLookup();
    const QString normalized = normalize(wordOrPhrase);
    if (normalized.isEmpty())
        return std::nullopt;
    for (const auto& entry : entries)
        if (entry.normalized == normalized)
            return entry.phrase;
    return std::nullopt;
}

std::optional<EditCommandMatch> EditCommandRequest::parse(const QString& transcript, bool german,
                                                          bool english, bool includeSelectionCommands) {
    if (!german && !english)
        return std::nullopt;
    const QString text = EditCommandSpec::normalize(transcript);
    if (text.isEmpty())
        return std::nullopt;
    std::optional<EditCommandMatch> match;
    auto tryPhrases = [&](const EditCommandSpec& command, const QStringList& phrases) {
        for (const auto& phrase : phrases) {
            if (!command.takesArgument) {
                if (text == phrase) {
                    match = EditCommandMatch{command.action, std::nullopt};
                    return true;
                }
                continue;
            }
            if (text.size() <= phrase.size() || text[phrase.size()] != u' ' || !text.startsWith(phrase))
                continue;
            const QStringView argument = QStringView(text).sliced(phrase.size() + 1);
            const int words = detail_EditCommand::wordCount(argument);
            if (words >= 1 && words <= maxArgumentWords) {
                match = EditCommandMatch{command.action, argument.toString()};
                return true;
            }
        }
        return false;
    };
    for (const auto& command : EditCommandSpec::all()) {
        if (!includeSelectionCommands && isSelectionCommand(command.action))
            continue;
        if (german && (tryPhrases(command, command.phrasesDE) || tryPhrases(command, command.mishearingsDE)))
            return match;
        if (english && (tryPhrases(command, command.phrasesEN) || tryPhrases(command, command.mishearingsEN)))
            return match;
    }
    return std::nullopt;
}

} // namespace zv
