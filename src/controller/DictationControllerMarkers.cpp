// Small operations other steps of a dictation use: field text cleaned of our own markers before it
// goes to the service as context, the field in front at the stop, the feedback prompt's pause,
// the recorded length, the rescue target's validity, and the ready tone.

#include "controller/DictationController.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "fields/StartFieldReturn.h"
#include "foundation/Scheduler.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "text/Characters.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace zv {

namespace detail_DictationControllerMarkers {

// Tags of our own prompts that must never reach the service inside field context.
const QStringList& promptTags() {
    static const QStringList tags{QStringLiteral("[[ZV-ZODI-"),        QStringLiteral("<TRANSCRIPT>"),
                                  QStringLiteral("</TRANSCRIPT>"),     QStringLiteral("<PRECEDING_TEXT>"),
                                  QStringLiteral("</PRECEDING_TEXT>"), QStringLiteral("<FOLLOWING_TEXT>"),
                                  QStringLiteral("</FOLLOWING_TEXT>"), QStringLiteral("<DICTIONARY>"),
                                  QStringLiteral("</DICTIONARY>")};
    return tags;
}

constexpr std::chrono::seconds kFeedbackPause{604800};
inline const QString kFeedbackPausedUntil = QStringLiteral("feedbackPrompt.pausedUntil");

} // namespace detail_DictationControllerMarkers

std::optional<QString> DictationController::stripZodiMarkers(const QString& text, bool beforeCaret,
                                                             int limit) {
    using namespace detail_DictationControllerMarkers;
    static const QRegularExpression marker(QStringLiteral("\\[\\[ZV-ZODI-[A-Za-z]+-\\d{4}\\]\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankLines(QStringLiteral("[^\\S\\n]*\\n(?:[^\\S\\n]*\\n)+[^\\S\\n]*"));
    static const QRegularExpression lineBreak(QStringLiteral("[^\\S\\n]*\\n[^\\S\\n]*"));
    static const QRegularExpression horizontal(QStringLiteral("[^\\S\\n]+"));
    static const QRegularExpression leadingSpace(QStringLiteral("^\\s+"));
    static const QRegularExpression trailingSpace(QStringLiteral("\\s+$"));
    static const QRegularExpression trailingBlanks(QStringLiteral(" +$"));
    static const QRegularExpression leadingBlanks(QStringLiteral("^ +"));

    QString s = text;
    s.replace(marker, QStringLiteral(" "));
    for (const QString& tag : promptTags())
        s.replace(tag, QStringLiteral(" "), Qt::CaseSensitive);
    s.replace(blankLines, QStringLiteral("\n\n"));
    s.replace(lineBreak, QStringLiteral("\n"));
    s.replace(horizontal, QStringLiteral(" "));
    if (s.trimmed().isEmpty())
        return std::nullopt;
    if (beforeCaret) {
        s.remove(leadingSpace);
        s.remove(trailingBlanks);
        s = chars::suffix(s, limit).toString();
        s.remove(leadingSpace);
    } else {
        s.remove(trailingSpace);
        s.remove(leadingBlanks);
        s = chars::prefix(s, limit).toString();
        s.remove(trailingSpace);
    }
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

void DictationController::pauseFeedbackPrompt() {
    using namespace detail_DictationControllerMarkers;
    if (!links().defaults)
        return;
    const auto until = Scheduler::current().wallNow() + kFeedbackPause;
    links().defaults->set(kFeedbackPausedUntil, dateTimeFromWallTime(until));
}

double DictationController::recordedSeconds() const {
    if (current_.run.recordingDuration)
        return *current_.run.recordingDuration;
    const auto s = links().session.lock();
    if (!s)
        return 0;
    if (s->isStopDuringStart())
        if (const auto live = s->liveSecondsBeforeEarlyStop())
            return std::max(0.0, *live);
    if (const auto timings = s->captureTimings())
        return timings->recordingSeconds;
    return 0;
}

bool DictationController::isRescueStartTargetFrontmost(const RescueStartTarget& target,
                                                       FieldTextAccessor& fields) {
    const auto front = fields.workspace().frontmostApplication();
    return front && front->pid == target.app.pid;
}

bool DictationController::isRescueStartTargetStillValid(const RescueStartTarget& target,
                                                        FieldTextAccessor& fields) {
    if (fields.workspace().isTerminated(target.app) || !isRescueStartTargetFrontmost(target, fields))
        return false;
    if (target.pageGuard && target.pageGuard() == false)
        return false;
    if (target.anchorGuard && target.anchorGuard() == false)
        return false;
    // The guards take time: the user may have switched away meanwhile.
    return isRescueStartTargetFrontmost(target, fields);
}

QStringList DictationController::replacementsEndingWithPeriod() const {
    QStringList out;
    for (const QString& replacement : seams().dictionary->enabledReplacements())
        if (replacement.endsWith(u'.'))
            out << replacement;
    return out;
}

const std::set<EditCommandAction>& DictationController::fieldEditActions() {
    static const std::set<EditCommandAction> actions = [] {
        std::set<EditCommandAction> all(RawCases<EditCommandAction>::all.begin(),
                                        RawCases<EditCommandAction>::all.end());
        all.erase(EditCommandAction::addToDictionary);
        return all;
    }();
    return actions;
}

void DictationController::playReadyTone() {
    if (!readyToneArmed)
        return;
    readyToneArmed = false;
    if (!links().settings || !links().settings->dictationStartSound())
        return;
    const bool played = seams().audio->playStartTone().has_value();
    ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("ready_tone"),
                         {{QStringLiteral("played"), played ? QStringLiteral("1") : QStringLiteral("0")},
                          {QStringLiteral("out"), seams().audio->outputRouteLabel()}});
}

} // namespace zv
