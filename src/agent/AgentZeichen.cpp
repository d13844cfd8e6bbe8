#include "agent/AgentZeichen.h"

#include "agent/AgentText.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace zv {

AgentZeichenfolge::AgentZeichenfolge(const QString& text) : text_(text) {
    grenzen_.reserve(std::size_t(text.size()) + 1);
    grenzen_.push_back(0);
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
    qsizetype pos = 0;
    while ((pos = finder.toNextBoundary()) != -1 && pos <= text_.size()) {
        if (pos > grenzen_.back())
            grenzen_.push_back(pos);
        if (pos == text_.size())
            break;
    }
    if (grenzen_.back() != text_.size())
        grenzen_.push_back(text_.size());
}

QStringView AgentZeichenfolge::zeichen(qsizetype i) const {
    const qsizetype von = grenzen_[std::size_t(i)];
    return QStringView(text_).mid(von, grenzen_[std::size_t(i) + 1] - von);
}

char32_t AgentZeichenfolge::erstesSkalar(qsizetype i) const {
    return agentZeichen::erstesSkalar(zeichen(i));
}

bool AgentZeichenfolge::ist(qsizetype i, QChar c) const {
    const QStringView z = zeichen(i);
    return z.size() == 1 && z.front() == c;
}

QString AgentZeichenfolge::teil(qsizetype von, qsizetype bis) const {
    if (bis <= von)
        return {};
    return text_.mid(grenzen_[std::size_t(von)], grenzen_[std::size_t(bis)] - grenzen_[std::size_t(von)]);
}

qsizetype AgentZeichenfolge::index(qsizetype o) const {
    const auto it = std::lower_bound(grenzen_.begin(), grenzen_.end(), o);
    if (it == grenzen_.end() || *it != o)
        return -1;
    return qsizetype(it - grenzen_.begin());
}

bool AgentZeichenfolge::leerraum(qsizetype i) const {
    return agentZeichen::istLeerraum(erstesSkalar(i));
}
bool AgentZeichenfolge::zeilenumbruch(qsizetype i) const {
    return agentZeichen::istZeilenumbruch(erstesSkalar(i));
}
bool AgentZeichenfolge::buchstabe(qsizetype i) const {
    return agentZeichen::istBuchstabe(erstesSkalar(i));
}
bool AgentZeichenfolge::ziffer(qsizetype i) const {
    return agentZeichen::istZahl(erstesSkalar(i));
}
bool AgentZeichenfolge::grossbuchstabe(qsizetype i) const {
    return QChar::isUpper(erstesSkalar(i));
}
bool AgentZeichenfolge::satzzeichenOderSymbol(qsizetype i) const {
    return agentZeichen::istSatzzeichenOderSymbol(erstesSkalar(i));
}

namespace agentZeichen {

bool istZeilenumbruch(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool istLeerraum(char32_t c) {
    return QChar::isSpace(c);
}

bool istBuchstabe(char32_t c) {
    return QChar::isLetter(c);
}

bool istZahl(char32_t c) {
    return QChar::isNumber(c);
}

bool istSatzzeichenOderSymbol(char32_t c) {
    return QChar::isPunct(c) || QChar::isSymbol(c);
}

char32_t erstesSkalar(QStringView text) {
    if (text.isEmpty())
        return 0;
    const QChar a = text.front();
    if (a.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(a, text.at(1));
    return a.unicode();
}

bool hatBuchstabeOderZiffer(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (istBuchstabe(c) || istZahl(c))
            return true;
    return false;
}

QString getrimmt(const QString& text) {
    return text.trimmed();
}

QString zusammengefasst(const QString& text) {
    return agentWhitespaceZusammenfassen(text);
}

QString bereinigt(const QString& text) {
    return agentWhitespaceZusammenfassen(agentTextBereinigen(text));
}

} // namespace agentZeichen

} // namespace zv
