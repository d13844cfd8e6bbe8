#include "text/STTMarkStripper.h"

#include <QRegularExpression>

#include <array>

namespace zv::STTMarkStripper {

namespace detail_STTMarkStripper {

QRegularExpression compiled(const char16_t* pattern, bool caseInsensitive = false) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(QString::fromUtf16(pattern), options);
    re.optimize();
    return re;
}

// How a protection pass rewrites its match.
enum class Protect { AllPeriods, Match, GroupThenPlaceholder };

struct Pass {
    QRegularExpression pattern;
    Protect kind;
};

const std::array<Pass, 7>& protectionPasses() {
    static const std::array<Pass, 7> passes{{
        // Abbreviations written without spaces: z.B., u.s.w.
        {compiled(uR"((?<![\p{L}\p{N}])\p{L}{1,4}\.(?:\p{L}{1,4}\.)+)"), Protect::AllPeriods},
        // Initials separated by one space: J. R.
        {compiled(uR"((?<![\p{L}\p{N}])\p{L}\.(?: \p{L}\.)+)"), Protect::AllPeriods},
        // A period before a lower-case word: ca. drei
        {compiled(uR"((?<=\p{L})\.(?=[ \t]+\p{Ll}))"), Protect::Match},
        // A day before a month name: 3. März
        {compiled(
             uR"((?<=[0-9])\.(?=[ \t]+(?:jänner|januar|februar|feber|märz|april|mai|juni|juli|august|september|oktober|november|dezember|january|february|march|may|june|july|october|december)(?!\p{L})))",
             true),
         Protect::Match},
        // A unit or reference before a number: Nr. 5, S. 12
        {compiled(uR"((?<![\p{L}\p{N}])(ca|nr|abs|art|tbl|kap|bd|s|std|min|stk|max)\.(?=[ \t]*\p{Nd}))",
                  true),
         Protect::GroupThenPlaceholder},
        // A title before a name: Dr. Meier
        {compiled(uR"((?<![\p{L}\p{N}])(dr|prof|med|mag|ing|dipl|univ|doz|hr|fr)\.(?=[ \t]+\p{L}))", true),
         Protect::GroupThenPlaceholder},
        // An article or preposition with a day number: am 3. des Monats
        {compiled(
             uR"((?<![\p{L}\p{N}])((?:der|die|das|den|dem|des|am|im|zum|zur|vom|beim|in|an|ab|bis|seit|nach|vor|für)[ \t]+\p{Nd}{1,2})\.(?=[ \t]+\p{L}))",
             true),
         Protect::GroupThenPlaceholder},
    }};
    return passes;
}

const QRegularExpression& sentenceBreak() {
    static const QRegularExpression re = compiled(uR"([.!?:]+([ \t]*)(\p{Lu}\p{L}*))");
    return re;
}

const QRegularExpression& spaceRun() {
    static const QRegularExpression re = compiled(uR"([ \t]{2,})");
    return re;
}

// Copies `text` with each match of `re` replaced by what `replace` makes of it.
template <class Replace> QString rewrite(const QString& text, const QRegularExpression& re, Replace replace) {
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(copied, m.capturedStart() - copied);
        replace(out, m);
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

bool isLetterOrNumberCategory(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isDoubleQuote(char32_t c) {
    return c == 0x22 || c == 0x201C || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB;
}

bool isStrippedMark(char32_t c) {
    return c == u'.' || c == u',' || c == u'?' || c == u'!' || c == u':' || c == u';' || c == 0x2026;
}

bool isDigitSeparator(char32_t c) {
    return c == u'.' || c == u',' || c == u':';
}

bool isAsciiDigit(char32_t c) {
    return c >= u'0' && c <= u'9';
}

std::vector<char32_t> scalarsOf(const QString& text) {
    const QList<uint> raw = text.toUcs4();
    return std::vector<char32_t>(raw.begin(), raw.end());
}

QString fromScalars(const std::vector<char32_t>& scalars) {
    return scalars.empty() ? QString() : QString::fromUcs4(scalars.data(), qsizetype(scalars.size()));
}

} // namespace detail_STTMarkStripper

QString cleanEmDashes(const QString& text) {
    using namespace detail_STTMarkStripper;
    const std::vector<char32_t> scalars = scalarsOf(text);
    std::vector<char32_t> kept;
    kept.reserve(scalars.size());
    for (char32_t c : scalars)
        if (!isDoubleQuote(c))
            kept.push_back(c);
    std::vector<char32_t> out;
    out.reserve(kept.size());
    const qsizetype n = qsizetype(kept.size());
    bool changed = kept.size() != scalars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = kept[i];
        if (c != 0x2014) {
            out.push_back(c);
            continue;
        }
        changed = true;
        if (i == 0 || i == n - 1)
            continue;
        if (isLetterOrNumberCategory(kept[i - 1]) && isLetterOrNumberCategory(kept[i + 1]))
            out.push_back(U' ');
    }
    return changed ? fromScalars(out) : text;
}

QString protectPeriods(const QString& text) {
    using namespace detail_STTMarkStripper;
    QString t = text;
    for (const Pass& pass : protectionPasses()) {
        t = rewrite(t, pass.pattern, [&](QString& out, const QRegularExpressionMatch& m) {
            switch (pass.kind) {
            case Protect::AllPeriods: {
                QString matched = m.captured(0);
                matched.replace(QLatin1Char('.'), kPeriodPlaceholder);
                out += matched;
                break;
            }
            case Protect::Match:
                out += kPeriodPlaceholder;
                break;
            case Protect::GroupThenPlaceholder:
                out += m.capturedView(1);
                out += kPeriodPlaceholder;
                break;
            }
        });
    }
    return t;
}

QString strip(const QString& text, const TextSeamRules::WordSet* words) {
    using namespace detail_STTMarkStripper;
    if (text.isEmpty())
        return text;
    const QString t = protectPeriods(text);
    const QString broken = rewrite(t, sentenceBreak(), [&](QString& out, const QRegularExpressionMatch& m) {
        out += m.capturedView(1);
        out += TextSeamRules::lowercaseContinuationWord(m.captured(2), words);
    });
    const std::vector<char32_t> scalars = scalarsOf(broken);
    std::vector<char32_t> kept;
    kept.reserve(scalars.size());
    const qsizetype n = qsizetype(scalars.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = scalars[i];
        if (isStrippedMark(c)) {
            const bool betweenDigits = isDigitSeparator(c) && i > 0 && i < n - 1 &&
                                       isAsciiDigit(scalars[i - 1]) && isAsciiDigit(scalars[i + 1]);
            if (!betweenDigits)
                continue;
        }
        kept.push_back(c);
    }
    QString out = collapseSpaces(fromScalars(kept));
    out.replace(kPeriodPlaceholder, QLatin1Char('.'));
    return out;
}

QString collapseSpaces(const QString& text) {
    using namespace detail_STTMarkStripper;
    return rewrite(text, spaceRun(), [](QString& out, const QRegularExpressionMatch&) { out += u' '; });
}

QString cleanRecognised(const QString& text, const TextSeamRules::WordSet* stripWords, bool keepEngineMarks) {
    if (stripWords)
        return strip(keepEngineMarks ? text : cleanEmDashes(text), stripWords);
    if (keepEngineMarks || text.isEmpty())
        return text;
    return collapseSpaces(cleanEmDashes(text));
}

} // namespace zv::STTMarkStripper
