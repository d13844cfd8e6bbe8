#include "session/SessionSurroundings.h"

#include "audio/CaptureBlocker.h"
#include "text/STTMarkStripper.h"
#include "text/TextSeamRules.h"

namespace zv {

std::optional<CaptureFailure> ProgramFileMicrophone::captureBlocker() const {
    return microphoneCaptureBlocker();
}

QStringList SpeechTextRules::continuationWords(const QString& language) const {
    QStringList words = TextSeamRules::continuationWords(language).values();
    words.sort();
    return words;
}

QString SpeechTextRules::cleanDashes(const QString& text) const {
    return STTMarkStripper::cleanEmDashes(text);
}

QString SpeechTextRules::stripMarks(const QString& text, const QStringList& words) const {
    const TextSeamRules::WordSet set(words.begin(), words.end());
    return STTMarkStripper::strip(text, &set);
}

} // namespace zv
