#pragma once
// Cleans recognised text of the marks the recogniser sets on its own: double quotes and em dashes
// always (unless the dictation keeps them), and all sentence punctuation when the dictation asks
// for text without punctuation, keeping the periods of abbreviations, initials, ordinals, units,
// titles and dates and the separators inside numbers. Pure functions; any thread.

#include "text/TextSeamRules.h"

#include <QString>

namespace zv::STTMarkStripper {

// Stands in for a period that must survive while the marks are removed.
inline constexpr QChar kPeriodPlaceholder = QChar(0x0003);

QString cleanEmDashes(const QString& text);
// `words`: the continuation words that lose their capital after a removed sentence mark; null
// means the German and English words together.
QString strip(const QString& text, const TextSeamRules::WordSet* words = nullptr);
QString protectPeriods(const QString& text);
QString collapseSpaces(const QString& text);

// One recognised text as a dictation hands it on: `stripWords` present when its punctuation is
// to be removed; `keepEngineMarks` keeps the recogniser's quotes and dashes.
QString cleanRecognised(const QString& text, const TextSeamRules::WordSet* stripWords, bool keepEngineMarks);

} // namespace zv::STTMarkStripper
