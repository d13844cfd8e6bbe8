#pragma once
// What the start of a dictation changes in its stream configuration once the settings are in:
// the text around the caret of the start field, the uplink codec of the account and the context
// a live collection must not send.

#include "session/DictationRunRecord.h"
#include "stream/DictationConfig.h"

#include <QString>

#include <optional>

namespace zv {

// The text before and after the caret of the start field, as the field layer read it. The field
// layer gives none for a secure field.
struct FieldContextText {
    QString before;
    QString after;
    bool live = true; // false: from the snapshot of an anchored field
};

struct DictationStartAdjustments {
    bool fieldContextEnabled = false;
    std::optional<FieldContextText> fieldText;
    bool usesOpusUplink = false;
    DictationOutputMode mode = DictationOutputMode::standard;

    void apply(DictationConfig& config) const;
    // Markers removed, runs of blank lines collapsed, trimmed, cut to `limit` characters at the
    // caret's side.
    static std::optional<QString> contextText(const QString& text, qsizetype limit, bool keepEnd);
};

} // namespace zv
