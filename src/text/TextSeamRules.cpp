#include "text/TextSeamRules.h"

#include "text/Characters.h"

#include <array>
#include <initializer_list>

namespace zv::TextSeamRules {

namespace detail_TextSeamRules {

// Words compare in canonical composition, so a decomposed umlaut finds its table entry.
QString folded(QStringView word) {
    return word.toString().toLower().normalized(QString::NormalizationForm_C);
}

WordSet wordSet(std::initializer_list<const char16_t*> words) {
    WordSet set;
    set.reserve(qsizetype(words.size()));
    for (const char16_t* w : words)
        set.insert(QString::fromUtf16(w).normalized(QString::NormalizationForm_C));
    return set;
}

// clang-format off
const WordSet& german() {
    static const WordSet set = wordSet({
        u"und", u"oder", u"aber", u"doch", u"denn", u"sondern", u"sowie", u"auch", u"dann", u"danach",
        u"davor", u"dabei", u"dazu", u"damit", u"dass", u"weil", u"wenn", u"als", u"wie", u"wo",
        u"wobei", u"wodurch", u"ob", u"obwohl", u"also", u"etwa", u"fast", u"ganz", u"gern", u"gerne",
        u"nicht", u"nur", u"noch", u"schon", u"sehr", u"so", u"wieder", u"weiter", u"was", u"wer",
        u"wem", u"wen", u"wessen", u"warum", u"wieso", u"weshalb", u"wohin", u"woher", u"welche",
        u"welcher", u"welches", u"welchen", u"welchem", u"der", u"die", u"das", u"den", u"dem", u"des",
        u"ein", u"eine", u"einen", u"einem", u"einer", u"eines", u"ich", u"er", u"es", u"wir", u"man",
        u"mich", u"sich", u"uns", u"mir", u"ihm", u"mein", u"meine", u"meinen", u"meinem", u"meiner",
        u"sein", u"seine", u"seinen", u"seinem", u"seiner", u"unser", u"unsere", u"kein", u"keine",
        u"keinen", u"alle", u"allem", u"allen", u"aller", u"alles", u"hier", u"dort", u"da", u"jetzt",
        u"nun", u"heute", u"gestern", u"morgen", u"immer", u"nie", u"niemals", u"oft", u"manchmal",
        u"bald", u"später", u"vorher", u"nachher", u"in", u"im", u"an", u"am", u"auf", u"aus", u"bei",
        u"beim", u"mit", u"nach", u"seit", u"von", u"vom", u"zu", u"zum", u"zur", u"über", u"unter",
        u"vor", u"hinter", u"neben", u"zwischen", u"durch", u"für", u"gegen", u"ohne", u"um", u"bis",
        u"ist", u"sind", u"war", u"waren", u"wird", u"werden", u"wurde", u"wurden", u"hat", u"habe",
        u"haben", u"hatte", u"hatten", u"kann", u"können", u"konnte", u"konnten", u"muss", u"müssen",
        u"musste", u"soll", u"sollen", u"sollte", u"will", u"wollen", u"wollte", u"darf", u"dürfen",
        u"durfte", u"mag", u"möchte", u"geht", u"ging", u"kommt", u"kam", u"macht", u"machte", u"gibt",
        u"gab", u"steht", u"stand", u"bleibt", u"blieb", u"beziehungsweise",
    });
    return set;
}

const WordSet& english() {
    static const WordSet set = wordSet({
        u"and", u"or", u"but", u"so", u"then", u"that", u"this", u"these", u"those", u"which", u"who",
        u"whom", u"whose", u"when", u"where", u"while", u"because", u"if", u"as", u"the", u"an", u"it",
        u"he", u"we", u"they", u"is", u"are", u"was", u"were", u"will", u"would", u"can", u"could",
        u"should", u"shall", u"must", u"may", u"might", u"have", u"has", u"had", u"do", u"does", u"did",
        u"not", u"no", u"nor", u"also", u"just", u"still", u"already", u"often", u"sometimes", u"never",
        u"always", u"here", u"there", u"now", u"today", u"yesterday", u"tomorrow", u"again", u"further",
        u"what", u"why", u"how", u"in", u"on", u"at", u"by", u"with", u"from", u"to", u"of", u"for",
        u"about", u"into", u"over", u"under", u"between", u"through", u"during", u"without", u"within",
        u"along", u"across",
    });
    return set;
}

const WordSet& abbreviations() {
    static const WordSet set = wordSet({
        u"usw", u"bzw", u"bspw", u"sog", u"ca", u"evtl", u"ggf", u"inkl", u"exkl", u"etc", u"vgl",
        u"bzgl", u"zzgl", u"max", u"abs", u"tel", u"kap", u"abb", u"bd", u"jh", u"mio", u"mrd", u"tsd",
        u"std", u"stk", u"pkt", u"vs", u"dr", u"prof", u"mag", u"ing", u"dipl", u"hrsg", u"st", u"hr",
        u"fr", u"fa", u"co", u"hd", u"mr", u"mrs", u"ms",
    });
    return set;
}
// clang-format on

const WordSet& adjectiveSuffixExceptions() {
    static const WordSet set = wordSet({u"nachbar", u"sidebar", u"toolbar", u"minibar", u"balsam"});
    return set;
}

struct SuffixRow {
    const char16_t* suffix;
    qsizetype minimumLength;
};
constexpr std::array<SuffixRow, 8> kAdjectiveSuffixes{{
    {u"lich", 7},
    {u"ig", 7},
    {u"isch", 7},
    {u"bar", 6},
    {u"sam", 6},
    {u"haft", 7},
    {u"los", 6},
    {u"mäßig", 8},
}};

bool isOneOf(QStringView character, std::initializer_list<char16_t> members) {
    if (character.size() != 1)
        return false;
    for (char16_t m : members)
        if (character[0] == QChar(m))
            return true;
    return false;
}

bool startsWithCode(QStringView language, QLatin1String code, bool underscore) {
    const QString lower = language.toString().toLower();
    return lower == code || lower.startsWith(code + QLatin1Char('-')) ||
           (underscore && lower.startsWith(code + QLatin1Char('_')));
}

// The first word (the run of letters at the start) as a view into `text`, and its characters.
struct Word {
    QStringView text;
    std::vector<QStringView> characters;
};
Word firstWord(QStringView text) {
    Word word;
    chars::Walk walk(text);
    qsizetype end = 0;
    for (QStringView c = walk.next(); !c.isEmpty() && chars::isLetter(c); c = walk.next()) {
        word.characters.push_back(c);
        end = c.data() + c.size() - text.data();
    }
    word.text = text.first(end);
    return word;
}

QString lowercasedFirst(const QString& text, QStringView first) {
    return first.toString().toLower() + text.mid(first.size());
}

} // namespace detail_TextSeamRules

const WordSet& germanContinuationWords() {
    return detail_TextSeamRules::german();
}

const WordSet& englishContinuationWords() {
    return detail_TextSeamRules::english();
}

const WordSet& allContinuationWords() {
    static const WordSet set = detail_TextSeamRules::german() | detail_TextSeamRules::english();
    return set;
}

const WordSet& continuationWords(QStringView language) {
    using detail_TextSeamRules::startsWithCode;
    static const WordSet none;
    if (language.isEmpty())
        return allContinuationWords();
    if (startsWithCode(language, QLatin1String("de"), false))
        return germanContinuationWords();
    if (startsWithCode(language, QLatin1String("en"), false))
        return englishContinuationWords();
    return none;
}

bool isGerman(QStringView language) {
    return !language.isEmpty() && detail_TextSeamRules::startsWithCode(language, QLatin1String("de"), true);
}

bool isClosingPunctuation(QStringView c) {
    return detail_TextSeamRules::isOneOf(c,
                                         {u'.', u',', u'!', u'?', u':', u';', u')', u']', u'}', u'\u2026'});
}

bool isQuoteCharacter(QStringView c) {
    return detail_TextSeamRules::isOneOf(
        c, {u'"', u'\'', u'\u201C', u'\u201D', u'\u2018', u'\u2019', u'\u00AB', u'\u00BB'});
}

bool isSentenceTerminator(QStringView c) {
    return detail_TextSeamRules::isOneOf(c, {u'.', u'!', u'?', u'\u2026', u':'});
}

bool isAbbreviation(const QString& lowercasedWord) {
    return detail_TextSeamRules::abbreviations().contains(lowercasedWord);
}

bool continuesSentence(QStringView previous) {
    return !previous.isEmpty() && !chars::isLineBreak(previous) && !isSentenceTerminator(previous);
}

QString lowercaseContinuationWord(const QString& text, const WordSet* words) {
    const WordSet& set = words ? *words : allContinuationWords();
    if (text.isEmpty() || set.isEmpty())
        return text;
    const QStringView first = chars::first(text);
    if (!chars::isUppercase(first))
        return text;
    const auto word = detail_TextSeamRules::firstWord(text);
    if (!set.contains(detail_TextSeamRules::folded(word.text)))
        return text;
    return detail_TextSeamRules::lowercasedFirst(text, first);
}

QString lowercaseAfterGermanComma(const QString& text, QStringView previous, QStringView language) {
    using namespace detail_TextSeamRules;
    if (previous != u"," && previous != u";")
        return text;
    if (language.isEmpty() || !startsWithCode(language, QLatin1String("de"), false))
        return text;
    const QStringView first = chars::first(text);
    if (!chars::isUppercase(first))
        return text;
    const Word word = firstWord(text);
    for (std::size_t k = 1; k < word.characters.size(); ++k)
        if (chars::isUppercase(word.characters[k]))
            return text;
    const QString w = folded(word.text);
    if (w.endsWith(QLatin1String("schaft")) || adjectiveSuffixExceptions().contains(w))
        return text;
    const qsizetype length = chars::count(w);
    for (const SuffixRow& row : kAdjectiveSuffixes)
        if (w.endsWith(QStringView(row.suffix)) && row.minimumLength <= length)
            return lowercasedFirst(text, first);
    return text;
}

bool startsWithClosingQuote(QStringView text) {
    chars::Walk walk(text);
    if (!isQuoteCharacter(walk.next()))
        return false;
    const QStringView after = walk.next();
    return after.isEmpty() || chars::isWhitespace(after) || isClosingPunctuation(after);
}

QStringView leadingAttachment(QStringView text) {
    chars::Walk walk(text);
    qsizetype end = 0;
    QStringView c = walk.next();
    while (!c.isEmpty()) {
        const QStringView after = walk.next();
        if (isClosingPunctuation(c)) {
        } else if (isQuoteCharacter(c)) {
            if (!(after.isEmpty() || chars::isWhitespace(after) || isClosingPunctuation(after)))
                break;
        } else {
            break;
        }
        end = c.data() + c.size() - text.data();
        c = after;
    }
    return text.first(end);
}

bool needsSpaceBefore(QStringView text, QStringView previous) {
    if (previous.isEmpty() || text.isEmpty())
        return false;
    if (!chars::isLetter(previous) && !chars::isNumber(previous) && !isClosingPunctuation(previous))
        return false;
    const QStringView first = chars::first(text);
    return chars::isLetter(first) || chars::isNumber(first);
}

bool needsSpaceAfterTyping(QStringView text, QStringView last) {
    if (last.isEmpty() || chars::isWhitespace(last) || text.isEmpty())
        return false;
    const QStringView first = chars::first(text);
    if (chars::isLineBreak(first) || isClosingPunctuation(first))
        return false;
    return !startsWithClosingQuote(text);
}

bool needsSpaceAfter(QStringView text, QStringView next) {
    if (next.isEmpty() || text.isEmpty())
        return false;
    if (!chars::isLetter(next) && !chars::isNumber(next))
        return false;
    return !chars::isWhitespace(chars::last(text));
}

bool needsSpaceBetween(QStringView left, QStringView right) {
    if (left.isEmpty() || right.isEmpty())
        return false;
    const bool leftFits = chars::isLetter(left) || chars::isNumber(left) || left == u"," || left == u";";
    return leftFits && (chars::isLetter(right) || chars::isNumber(right));
}

bool periodIsAbbreviation(QStringView text, const QStringList& extraAbbreviations, QStringView next) {
    using namespace detail_TextSeamRules;
    // 1. t: the text without trailing white space, ending in a period.
    chars::Walk back(text, chars::Walk::Direction::Backward);
    QStringView c = back.next();
    while (!c.isEmpty() && chars::isWhitespace(c))
        c = back.next();
    if (c != u".")
        return false;
    const QStringView t = text.first(c.data() + c.size() - text.data());
    // 2.–3. The body before the period; a number before it is an ordinal.
    const QStringView bodyLast = back.next();
    if (bodyLast.isEmpty())
        return false;
    if (chars::isNumber(bodyLast))
        return true;
    // 4. The word at the end of the body.
    std::vector<QStringView> word;
    QStringView beforeWord = bodyLast;
    while (!beforeWord.isEmpty() && chars::isLetter(beforeWord)) {
        word.push_back(beforeWord);
        beforeWord = back.next();
    }
    std::reverse(word.begin(), word.end());
    const QStringView wordText =
        word.empty() ? QStringView()
                     : text.sliced(word.front().data() - text.data(),
                                   word.back().data() + word.back().size() - word.front().data());
    const QString w = folded(wordText);
    // 5. Listed abbreviations, street names and numbers.
    if (abbreviations().contains(w) || w.endsWith(QLatin1String("str")) || w.endsWith(QLatin1String("nr")))
        return true;
    // 6. Short words after a period: chains of initials such as "z. B.".
    if (const qsizetype n = chars::count(w); n == 1 || n == 2) {
        QStringView left = beforeWord;
        while (!left.isEmpty() && chars::isWhitespace(left))
            left = back.next();
        if (left == u".")
            return true;
    }
    // 7. A capitalised short word before a number: "Abs. 3", "S. 12".
    if (!word.empty() && word.size() <= 4 && chars::isUppercase(word.front())) {
        bool restLower = true;
        for (std::size_t k = 1; k < word.size(); ++k)
            restLower = restLower && chars::isLowercase(word[k]);
        if (restLower && !next.isEmpty() && chars::isNumber(next))
            return true;
    }
    // 8. The caller's own abbreviations, standing as a whole word at the end.
    QString lowerT;
    for (const QString& entry : extraAbbreviations) {
        if (!entry.endsWith(QLatin1Char('.')))
            continue;
        if (lowerT.isNull())
            lowerT = folded(t);
        if (!lowerT.endsWith(folded(entry)))
            continue;
        chars::Walk tail(t, chars::Walk::Direction::Backward);
        for (qsizetype k = chars::count(entry); k > 0; --k)
            tail.next();
        const QStringView before = tail.next();
        if (before.isEmpty() || (!chars::isLetter(before) && !chars::isNumber(before)))
            return true;
    }
    return false;
}

QString segmentSeparator(QStringView collected, QStringView segment) {
    if (collected.isEmpty() || chars::isLineBreak(chars::last(collected)))
        return {};
    const QStringView first = chars::first(segment);
    if (chars::isLineBreak(first) || isClosingPunctuation(first) || startsWithClosingQuote(segment))
        return {};
    return QStringLiteral(" ");
}

} // namespace zv::TextSeamRules
