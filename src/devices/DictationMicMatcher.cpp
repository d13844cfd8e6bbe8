#include "devices/DictationMicMatcher.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace zv::DictationMicMatcher {

namespace detail_DictationMicMatcher {

const std::map<QString, std::int64_t>& romanNumerals() {
    static const std::map<QString, std::int64_t> table = {
        {QStringLiteral("i"), 1},   {QStringLiteral("ii"), 2},   {QStringLiteral("iii"), 3},
        {QStringLiteral("iv"), 4},  {QStringLiteral("v"), 5},    {QStringLiteral("vi"), 6},
        {QStringLiteral("vii"), 7}, {QStringLiteral("viii"), 8}, {QStringLiteral("ix"), 9},
        {QStringLiteral("x"), 10}};
    return table;
}

const std::map<std::int64_t, std::set<QString>>& vendorBrandTokens() {
    static const std::map<std::int64_t, std::set<QString>> table = {
        {0x0911, {QStringLiteral("speechmike"), QStringLiteral("speechone")}},
        {0x0554, {QStringLiteral("powermic")}}};
    return table;
}

bool allNumeric(const QString& token) {
    const auto scalars = token.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(), [](char32_t c) { return QChar::isNumber(c); });
}

bool isWordChar(char32_t c) {
    if (QChar::isLetterOrNumber(c))
        return true;
    const auto cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
           cat == QChar::Mark_Enclosing;
}

std::set<QString> asSet(const QStringList& list) {
    return {list.begin(), list.end()};
}

std::set<QString> brandsIn(const std::set<QString>& tokens) {
    std::set<QString> out;
    for (const QString& b : brandTokens())
        if (tokens.count(b))
            out.insert(b);
    return out;
}

template <class T> bool intersects(const std::set<T>& a, const std::set<T>& b) {
    return std::any_of(a.begin(), a.end(), [&](const T& x) { return b.count(x) > 0; });
}

template <class T> bool subset(const std::set<T>& a, const std::set<T>& b) {
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

template <class T> std::size_t common(const std::set<T>& a, const std::set<T>& b) {
    return std::size_t(std::count_if(a.begin(), a.end(), [&](const T& x) { return b.count(x) > 0; }));
}

} // namespace detail_DictationMicMatcher

const std::set<QString>& stopWords() {
    static const std::set<QString> words = [] {
        std::set<QString> s;
        for (const char* w : {"microphone",
                              "mic",
                              "mikrofon",
                              "usb",
                              "philips",
                              "speech",
                              "nuance",
                              "dictation",
                              "audio",
                              "device",
                              "input",
                              "headset",
                              "digital",
                              "wireless",
                              "wired",
                              "receiver",
                              "dock",
                              "docking",
                              "station",
                              "interface",
                              "controller",
                              "hid",
                              "sound",
                              "pro",
                              "plus",
                              "the",
                              "and",
                              "for",
                              "of",
                              "by",
                              "inc",
                              "corp",
                              "corporation",
                              "ltd",
                              "gmbh",
                              "processing",
                              "communications",
                              "systems",
                              "technologies",
                              "electronics",
                              "edition",
                              "series",
                              "model"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

const std::set<QString>& brandTokens() {
    static const std::set<QString> words = {QStringLiteral("speechmike"), QStringLiteral("speechone"),
                                            QStringLiteral("powermic")};
    return words;
}

QStringList tokens(const QString& name) {
    static const QRegularExpression connection(
        QStringLiteral(R"(\b(usb|bluetooth|bt|wifi)[\s-]*\d+(\.\d+)*\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression version(QStringLiteral(R"(\b\d+(\.\d+)+\b)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString s = name.toLower();
    s.replace(connection, QStringLiteral(" "));
    s.replace(version, QStringLiteral(" "));
    QStringList out;
    QString current;
    for (char32_t c : s.toUcs4()) {
        if (detail_DictationMicMatcher::isWordChar(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool isNumberToken(const QString& token) {
    return detail_DictationMicMatcher::romanNumerals().count(token) ||
           detail_DictationMicMatcher::allNumeric(token);
}

std::set<QString> significantTokens(const std::set<QString>& tokens) {
    std::set<QString> out;
    for (const QString& t : tokens)
        if (t.toUcs4().size() >= 2 && !stopWords().count(t) &&
            !detail_DictationMicMatcher::romanNumerals().count(t) &&
            !detail_DictationMicMatcher::allNumeric(t))
            out.insert(t);
    return out;
}

std::set<std::int64_t> numbers(const std::set<QString>& tokens) {
    std::set<std::int64_t> out;
    for (const QString& t : tokens) {
        if (const auto it = detail_DictationMicMatcher::romanNumerals().find(t);
            it != detail_DictationMicMatcher::romanNumerals().end()) {
            out.insert(it->second);
            continue;
        }
        if (t.isEmpty() || !detail_DictationMicMatcher::allNumeric(t))
            continue;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok, 10);
        if (ok)
            out.insert(v);
    }
    return out;
}

Match match(std::int64_t vendorID, const std::optional<QString>& productName, bool hasMicrophone,
            const std::vector<AudioInputDevice>& devices) {
    using namespace detail_DictationMicMatcher;
    if (!hasMicrophone)
        return NoMicrophone{};
    const std::set<QString> p = asSet(tokens(productName.value_or(QString())));
    const std::set<QString> s = significantTokens(p);
    const std::set<std::int64_t> n = numbers(p);
    const std::set<QString> b = brandsIn(p);

    struct Candidate {
        AudioInputDevice device;
        QStringList tokenList;
        std::set<QString> tokens;
        std::set<std::int64_t> numbers;
    };
    std::vector<Candidate> compatible;
    for (const AudioInputDevice& d : devices) {
        if (d.isBuiltIn || d.isVirtual)
            continue;
        Candidate c{d, tokens(d.name), {}, {}};
        c.tokens = asSet(c.tokenList);
        c.numbers = numbers(c.tokens);
        if (!n.empty() && !c.numbers.empty() && !subset(n, c.numbers) && !subset(c.numbers, n))
            continue;
        const std::set<QString> bc = brandsIn(c.tokens);
        if (!b.empty() && !bc.empty() && !intersects(b, bc))
            continue;
        compatible.push_back(std::move(c));
    }

    std::vector<const Candidate*> best;
    std::size_t bestScore = 0;
    std::size_t bestTie = 0;
    for (const Candidate& c : compatible) {
        const std::size_t score = common(c.tokens, s);
        if (score == 0)
            continue;
        const std::size_t tie = common(c.numbers, n);
        if (score > bestScore || (score == bestScore && tie > bestTie)) {
            best = {&c};
            bestScore = score;
            bestTie = tie;
        } else if (score == bestScore && tie == bestTie) {
            best.push_back(&c);
        }
    }
    if (best.size() == 1)
        return Matched{best.front()->device};
    if (best.size() > 1)
        return Ambiguous{};
    if (!s.empty())
        return Unmatched{};

    const auto brands = vendorBrandTokens().find(vendorID);
    if (brands == vendorBrandTokens().end())
        return Unmatched{};
    std::vector<const Candidate*> byVendor;
    for (const Candidate& c : compatible)
        if (std::any_of(c.tokenList.begin(), c.tokenList.end(),
                        [&](const QString& t) { return brands->second.count(t); }))
            byVendor.push_back(&c);
    if (byVendor.size() == 1)
        return Matched{byVendor.front()->device};
    return byVendor.empty() ? Match(Unmatched{}) : Match(Ambiguous{});
}

} // namespace zv::DictationMicMatcher
