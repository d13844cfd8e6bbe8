#pragma once
// A text seen as user-perceived characters (grapheme clusters), for the spoken-text rules that
// count, index and test characters. Building it is one pass; every access after that is constant
// time, so rules that walk a text character by character stay linear.
//
// A character's properties are those of its first scalar (a carriage return followed by a line
// feed is one character whose first scalar is the carriage return).

#include <QString>
#include <QStringView>

#include <vector>

namespace zv {

class AgentZeichenfolge {
public:
    explicit AgentZeichenfolge(const QString& text);

    const QString& text() const { return text_; }
    qsizetype anzahl() const { return qsizetype(grenzen_.size()) - 1; }
    bool leer() const { return anzahl() == 0; }

    // Character `i` (0 ≤ i < anzahl()).
    QStringView zeichen(qsizetype i) const;
    char32_t erstesSkalar(qsizetype i) const;
    // A character that is exactly the one UTF-16 unit `c`.
    bool ist(qsizetype i, QChar c) const;
    // Characters [von, bis) as text.
    QString teil(qsizetype von, qsizetype bis) const;
    // The character index that starts at code-unit offset `o`, or -1 when no character starts there.
    qsizetype index(qsizetype o) const;

    bool leerraum(qsizetype i) const;      // White_Space (line breaks included)
    bool zeilenumbruch(qsizetype i) const; // U+000A–U+000D, U+0085, U+2028, U+2029
    bool buchstabe(qsizetype i) const;
    bool ziffer(qsizetype i) const; // any number
    bool grossbuchstabe(qsizetype i) const;
    bool satzzeichenOderSymbol(qsizetype i) const;

private:
    QString text_;
    std::vector<qsizetype> grenzen_;
};

namespace agentZeichen {
bool istZeilenumbruch(char32_t c);
bool istLeerraum(char32_t c);
bool istBuchstabe(char32_t c);
bool istZahl(char32_t c);
bool istSatzzeichenOderSymbol(char32_t c);
// The first scalar of a text (0 for an empty one).
char32_t erstesSkalar(QStringView text);
// True when a letter or a number occurs anywhere.
bool hatBuchstabeOderZiffer(const QString& text);
// White space and line breaks removed from both ends.
QString getrimmt(const QString& text);
// Characters removed from the end while `weg` holds for them.
template <class Pred> QString hintenOhne(const QString& text, Pred weg) {
    const AgentZeichenfolge z(text);
    qsizetype ende = z.anzahl();
    while (ende > 0 && weg(z, ende - 1))
        --ende;
    return z.teil(0, ende);
}
// Every run of white space collapsed to one blank, none at either end.
QString zusammengefasst(const QString& text);
// agentTextBereinigen, then zusammengefasst: the "cleaned" form of the spoken-text rules.
QString bereinigt(const QString& text);
} // namespace agentZeichen

} // namespace zv
