// The text rules on a dictated text of 1,000 and 10,000 characters: the markup converter, the seam
// rules, the mark stripper and the trigger matcher. Each must grow linearly (the longer text costs at
// most fifteen times the shorter) and the shorter stay under 8 ms, the gap between two synthesised
// key events.

#include "text/InlineMarkupConverter.h"
#include "text/STTMarkStripper.h"
#include "text/TextSeamRules.h"
#include "text/TriggerMatcher.h"

#include <benchmark/benchmark.h>

namespace zv::detail_text_rules_bench {

// A German dictation with the things the rules look for: emphasis, abbreviations, dates, numbers,
// quotes, dashes, sentence ends and a trigger phrase at the start.
QString dictation(qsizetype length) {
    static const QString sentences[] = {
        QString::fromUtf16(u"Das ist *wirklich* wichtig, sagte Dr. Meier am 3. März um 10:30 Uhr. "),
        QString::fromUtf16(u"Und dann kamen z.B. ca. drei Gäste \u2014 mit **großem** Hunger! "),
        QString::fromUtf16(u"\u201EWichtig\u201C ist, dass wir bzw. die Firma Nr. 5 bis 1,5 Mio. zahlen. "),
        QString::fromUtf16(u"Aber warum? Weil <u>alle</u> es wollten; regelmäßig kommen neue Ideen. "),
        QString::fromUtf16(u"Я *слово* und 3*4*5 bleiben, J. R. Tolkien auch\u2026 Peter lacht. "),
    };
    QString text = QStringLiteral("Hey voice, ");
    for (int i = 0; text.size() < length; ++i)
        text += sentences[i % std::size(sentences)];
    text.truncate(length);
    return text;
}

void markup(benchmark::State& state) {
    const QString text = dictation(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineMarkupConverter::html(text));
}

void seamRules(benchmark::State& state) {
    // Ends in an ordinary word and a period, so the abbreviation test runs to its last step and
    // compares the caller's abbreviations against the whole text.
    const QString text = dictation(state.range(0) - 6) + QStringLiteral(" Haus.");
    const QStringList extras{QStringLiteral("Fa."), QStringLiteral("GmbH"), QStringLiteral("Co.")};
    const auto& german = TextSeamRules::germanContinuationWords();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextSeamRules::lowercaseContinuationWord(text, &german));
        benchmark::DoNotOptimize(TextSeamRules::lowercaseAfterGermanComma(text, u",", u"de"));
        benchmark::DoNotOptimize(TextSeamRules::leadingAttachment(text));
        benchmark::DoNotOptimize(TextSeamRules::needsSpaceAfterTyping(text, u"a"));
        benchmark::DoNotOptimize(TextSeamRules::needsSpaceAfter(text, u"a"));
        benchmark::DoNotOptimize(TextSeamRules::periodIsAbbreviation(text, extras, u"a"));
        benchmark::DoNotOptimize(TextSeamRules::segmentSeparator(text, text));
    }
}

void markStripper(benchmark::State& state) {
    const QString text = dictation(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(STTMarkStripper::strip(STTMarkStripper::cleanEmDashes(text)));
}

void triggerMatcher(benchmark::State& state) {
    // The phrase stands at neither end, so every phrase and variant is tried at both.
    const QString text = dictation(state.range(0)).sliced(11) + QStringLiteral(" Ende");
    const QStringList quick{QStringLiteral("hey voice")};
    const QStringList dialog{QStringLiteral("frag mal zelvan")};
    const QList<TriggerMatcher::Position> both{TriggerMatcher::Position::prefix,
                                               TriggerMatcher::Position::suffix};
    for (auto _ : state)
        benchmark::DoNotOptimize(TriggerMatcher::match(text, quick, dialog, both));
}

} // namespace zv::detail_text_rules_bench

BENCHMARK(zv::detail_text_rules_bench::markup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(zv::detail_text_rules_bench::seamRules)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(zv::detail_text_rules_bench::markStripper)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(zv::detail_text_rules_bench::triggerMatcher)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
