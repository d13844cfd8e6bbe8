#pragma once
// What a dictation session asks of the program around it: why the microphone cannot work at all
// and where the user allows it, and the rules for the engine's punctuation marks. A session built
// without them uses the plain ones below; the program's microphone is the desktop's privacy
// settings (shell/PrivacyPanes.h).

#include "audio/CaptureFailure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class SessionMicrophone {
public:
    virtual ~SessionMicrophone() = default;
    // Why the microphone cannot work at all (a replaced program file, a denied microphone), or none.
    virtual std::optional<CaptureFailure> captureBlocker() const = 0;
    virtual void openPrivacySettings() = 0;
};

// The engine's marks: words after which its automatic punctuation is stripped (for a language),
// dash cleaning, and the punctuation stripping after those words.
class SessionTextRules {
public:
    virtual ~SessionTextRules() = default;
    virtual QStringList continuationWords(const QString& language) const = 0;
    virtual QString cleanDashes(const QString& text) const = 0;
    virtual QString stripMarks(const QString& text, const QStringList& words) const = 0;
};

// Only a replaced program file blocks the microphone; there are no settings to open.
class ProgramFileMicrophone final : public SessionMicrophone {
public:
    std::optional<CaptureFailure> captureBlocker() const override;
    void openPrivacySettings() override {}
};

// The engine's text as it comes: no words, no dash cleaning, nothing stripped.
class EngineTextAsIs final : public SessionTextRules {
public:
    QStringList continuationWords(const QString&) const override { return {}; }
    QString cleanDashes(const QString& text) const override { return text; }
    QString stripMarks(const QString& text, const QStringList&) const override { return text; }
};

// The seam rules' continuation words and the speech-to-text mark stripper.
class SpeechTextRules final : public SessionTextRules {
public:
    QStringList continuationWords(const QString& language) const override;
    QString cleanDashes(const QString& text) const override;
    QString stripMarks(const QString& text, const QStringList& words) const override;
};

} // namespace zv
