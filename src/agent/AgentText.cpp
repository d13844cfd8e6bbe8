#include "agent/AgentText.h"

#include "text/Characters.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace zv {

namespace detail_AgentText {

// The code point at `i` and its length in UTF-16 units; a lone surrogate stands for itself.
char32_t codePointAt(const QString& text, qsizetype i, qsizetype& len) {
    const char32_t c = text.at(i).unicode();
    len = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        len = 2;
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    return c;
}

bool dropped(char32_t c) {
    if (c < 0x20)
        return true; // 0x09..0x0D are mapped before this test
    if (c >= 0x7F && c <= 0x9F)
        return true;
    if (c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
        return true;
    return false;
}

bool hasLetterMarkOrDigit(const QString& text) {
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](char32_t c) { return chars::isLetterMarkOrNumber(c); });
}

// Code-unit offsets of the grapheme boundaries, starting with 0 and ending with size().
std::vector<qsizetype> graphemeBoundaries(const QString& text) {
    std::vector<qsizetype> out;
    out.push_back(0);
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    while ((pos = finder.toNextBoundary()) != -1 && pos <= text.size()) {
        out.push_back(pos);
        if (pos == text.size())
            break;
    }
    if (out.back() != text.size())
        out.push_back(text.size());
    return out;
}

} // namespace detail_AgentText

QString agentTextBereinigen(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype len = 1;
        const char32_t c = detail_AgentText::codePointAt(text, i, len);
        switch (c) {
        case 0x09:
        case 0x0B:
        case 0x0C:
            out.append(QChar(0x20));
            break;
        case 0x0A:
        case 0x0D:
            out.append(QChar(0x0A));
            break;
        default:
            if (!detail_AgentText::dropped(c))
                out.append(text.constData() + i, len);
        }
        i += len;
    }
    return out;
}

QString agentWhitespaceZusammenfassen(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype len = 1;
        const char32_t c = detail_AgentText::codePointAt(text, i, len);
        if (QChar::isSpace(c)) {
            pendingBlank = !out.isEmpty();
        } else {
            if (pendingBlank)
                out.append(QChar(0x20));
            pendingBlank = false;
            out.append(text.constData() + i, len);
        }
        i += len;
    }
    return out;
}

int agentZeichenAnzahl(const QString& text) {
    return int(detail_AgentText::graphemeBoundaries(text).size()) - 1;
}

QString agentZeichenPraefix(const QString& text, int count) {
    if (count <= 0)
        return {};
    const auto b = detail_AgentText::graphemeBoundaries(text);
    if (qsizetype(count) >= qsizetype(b.size()) - 1)
        return text;
    return text.left(b[std::size_t(count)]);
}

std::optional<QString> agentErsterAbsatz(const QString& text) {
    const QStringList parts = text.split(QStringLiteral("\n\n"));
    for (const QString& part : parts) {
        const QString collapsed = agentWhitespaceZusammenfassen(part);
        if (!collapsed.isEmpty() && detail_AgentText::hasLetterMarkOrDigit(collapsed))
            return collapsed;
    }
    QString whole = agentWhitespaceZusammenfassen(text);
    if (whole.isEmpty())
        return std::nullopt;
    return whole;
}

QString agentKuerzen(const QString& text, int limit) {
    if (limit < 1)
        return {};
    const auto b = detail_AgentText::graphemeBoundaries(text);
    const qsizetype characters = qsizetype(b.size()) - 1;
    if (characters <= limit)
        return text;
    const qsizetype prefixEnd = b[std::size_t(limit)];
    const int threshold = std::max(limit - 40, limit / 2);
    // The last blank in the prefix, as a character position.
    qsizetype cutCharacter = -1;
    for (qsizetype k = limit - 1; k >= 0; --k) {
        const qsizetype start = b[std::size_t(k)];
        if (b[std::size_t(k) + 1] - start == 1 && text.at(start) == QChar(0x20)) {
            cutCharacter = k;
            break;
        }
    }
    QString kept =
        (cutCharacter >= threshold) ? text.left(b[std::size_t(cutCharacter)]) : text.left(prefixEnd);
    kept.append(QChar(0x2026));
    return kept;
}

QString agentKurztext(const std::optional<QString>& text, int limit) {
    if (!text || text->isEmpty())
        return {};
    const auto paragraph = agentErsterAbsatz(agentTextBereinigen(*text));
    if (!paragraph)
        return {};
    return agentKuerzen(*paragraph, limit);
}

std::optional<QString> agentHartKuerzen(const std::optional<QString>& text, int limit) {
    if (!text)
        return std::nullopt;
    qsizetype scalars = 0;
    const qsizetype n = text->size();
    for (qsizetype i = 0; i < n; ++i) {
        if (scalars == limit)
            return text->left(i);
        if (text->at(i).isHighSurrogate() && i + 1 < n && text->at(i + 1).isLowSurrogate())
            ++i;
        ++scalars;
    }
    return text;
}

QString agentMehrzeiligBereinigen(const std::optional<QString>& text, int limit) {
    if (!text || text->isEmpty())
        return {};
    const QStringList lines = agentTextBereinigen(*text).split(QChar(0x0A));
    QStringList out;
    for (const QString& raw : lines) {
        const QString line = agentWhitespaceZusammenfassen(raw);
        if (!line.isEmpty())
            out.append(line);
        else if (!out.isEmpty() && !out.last().isEmpty())
            out.append(QString());
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return agentKuerzen(out.join(QChar(0x0A)), limit);
}

std::optional<QString> kurzfassungAbtrennen(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("\\A[\\s>#*_]*kurzfassung[\\s*_]*:[\\s*_]*"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid())
        return std::nullopt;
    const QStringList lines = agentTextBereinigen(text).split(QChar(0x0A));
    qsizetype summary = -1;
    QRegularExpressionMatch match;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        match = pattern.match(lines[i]);
        if (match.hasMatch()) {
            summary = i;
            break;
        }
    }
    if (summary < 0)
        return std::nullopt;
    // Blank apart from line breaks: the summary must be the last paragraph.
    const auto blank = [](const QString& line) {
        for (QChar c : line)
            if (!c.isSpace())
                return false;
        return true;
    };
    for (qsizetype i = summary + 1; i < lines.size(); ++i) {
        if (blank(lines[i])) {
            for (qsizetype j = i; j < lines.size(); ++j)
                if (!blank(lines[j]))
                    return std::nullopt;
            break;
        }
    }
    QStringList pieces;
    pieces.append(lines[summary].mid(match.capturedEnd()));
    for (qsizetype i = summary + 1; i < lines.size(); ++i)
        pieces.append(lines[i]);
    QString joined = pieces.join(QChar(0x20));
    joined.remove(QStringLiteral("**"));
    if (joined.isEmpty())
        return std::nullopt;
    const auto paragraph = agentErsterAbsatz(agentTextBereinigen(joined));
    if (!paragraph)
        return std::nullopt;
    QString result = agentKuerzen(*paragraph, 1200);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace zv
