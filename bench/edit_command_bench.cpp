// Recognising a voice edit command in a finished transcript: every dictated segment passes through
// this parser, and most of them are ordinary text that must be rejected quickly.

#include "models/EditCommand.h"

#include <benchmark/benchmark.h>

static void parseTranscript(benchmark::State& state, const char16_t* transcript) {
    const QString text = QString::fromUtf16(transcript);
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::EditCommandRequest::parse(text, true, true, true));
}

// No match: walks the whole catalogue in both languages.
BENCHMARK_CAPTURE(parseTranscript, dictation_sentence,
                  u"Sehr geehrte Damen und Herren, vielen Dank für Ihre Nachricht vom Montag.");
// First entry matches after trimming and lower-casing.
BENCHMARK_CAPTURE(parseTranscript, undo_command, u"  Rückgängig!  ");
// An argument command late in the catalogue, with a decomposed umlaut to normalise.
BENCHMARK_CAPTURE(parseTranscript, insert_before_argument, u"Einfu\u0308gen vor dem Datum.");
// Five-word argument on the selection command.
BENCHMARK_CAPTURE(parseTranscript, select_five_words, u"Markiere die nächsten drei Wörter bitte.");

static void normalizeTranscript(benchmark::State& state) {
    const QString text = QStringLiteral("  Markiere   die nächsten drei Wörter bitte ...  ");
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::EditCommandSpec::normalize(text));
}
BENCHMARK(normalizeTranscript);
