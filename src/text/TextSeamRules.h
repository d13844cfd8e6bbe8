#pragma once
// Where recognised text meets other text: whether a space goes between, whether the first word of
// the new text loses its capital, which leading characters of the new text belong to the text
// before it, and whether a final period belongs to an abbreviation. German and English are known;
// for other languages only the language-independent rules act. No rule ever raises a letter to a
// capital.
//
// Characters are user-perceived characters passed as views; an empty view means "none" (the
// start or the end of a field). A language code that is empty counts as absent. All functions
// are pure and may run on any thread.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zv::TextSeamRules {

using WordSet = QSet<QString>;

// German, English or both of the words that carry a sentence on without a terminator before them.
const WordSet& continuationWords(QStringView language);
const WordSet& germanContinuationWords();
const WordSet& englishContinuationWords();
const WordSet& allContinuationWords();

bool isGerman(QStringView language);
bool continuesSentence(QStringView previous);
// `words` null: the German and English words together.
QString lowercaseContinuationWord(const QString& text, const WordSet* words = nullptr);
QString lowercaseAfterGermanComma(const QString& text, QStringView previous, QStringView language);
bool startsWithClosingQuote(QStringView text);
// The leading punctuation and standalone closing quotes that attach to the text before.
QStringView leadingAttachment(QStringView text);
bool needsSpaceBefore(QStringView text, QStringView previous);
bool needsSpaceAfterTyping(QStringView text, QStringView last);
bool needsSpaceAfter(QStringView text, QStringView next);
bool needsSpaceBetween(QStringView left, QStringView right);
bool periodIsAbbreviation(QStringView text, const QStringList& extraAbbreviations, QStringView next);
// " " or "" to put between collected text and a new recognised segment.
QString segmentSeparator(QStringView collected, QStringView segment);

bool isClosingPunctuation(QStringView character);
bool isQuoteCharacter(QStringView character);
bool isSentenceTerminator(QStringView character);
bool isAbbreviation(const QString& lowercasedWord);

} // namespace zv::TextSeamRules
