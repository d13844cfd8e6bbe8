// Small operations other steps of a dictation use: field text cleaned of our own markers before it
// goes to the service as context, the field in front at the stop, the feedback prompt's pause,
// the recorded length, the rescue target's validity, and the ready tone.

#include "controller/DictationPipeline.h"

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
#include <QTimeZone>

namespace zv {

namespace detail_DictationPipelineMarkers {

// Tags of our own prompts that must never reach the service inside field context.
constexpr std::chrono::seconds kFeedbackPause{604800};
inline const QString kFeedbackPausedUntil = QStringLiteral("feedbackPrompt.pausedUntil");

} // namespace detail_DictationPipelineMarkers

void DictationPipeline::pauseFeedbackPrompt() {
    using namespace detail_DictationPipelineMarkers;
    if (!links().defaults)
        return;
    const auto until = Scheduler::current().wallNow() + kFeedbackPause;
    links().defaults->set(kFeedbackPausedUntil, dateTimeFromWallTime(until));
}

double DictationPipeline::recordedSeconds() const {
    if (current().record().recordingDuration)
        return *current().record().recordingDuration;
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

bool DictationPipeline::isRescueStartTargetFrontmost(const RescueStartTarget& target,
                                                     FieldTextAccessor& fields) {
    const auto front = fields.workspace().frontmostApplication();
    return front && front->pid == target.app.pid;
}

bool DictationPipeline::isRescueStartTargetStillValid(const RescueStartTarget& target,
                                                      FieldTextAccessor& fields) {
    if (fields.workspace().isTerminated(target.app) || !isRescueStartTargetFrontmost(target, fields))
        return false;
    if (target.pageGuard() == false)
        return false;
    if (target.anchorGuard() == false)
        return false;
    // The guards take time: the user may have switched away meanwhile.
    return isRescueStartTargetFrontmost(target, fields);
}

QStringList DictationPipeline::replacementsEndingWithPeriod() const {
    QStringList out;
    for (const QString& replacement : seams().dictionary.enabledReplacements())
        if (replacement.endsWith(u'.'))
            out << replacement;
    return out;
}

const std::set<EditCommandAction>& DictationPipeline::fieldEditActions() {
    static const std::set<EditCommandAction> actions = [] {
        std::set<EditCommandAction> all(RawCases<EditCommandAction>::all.begin(),
                                        RawCases<EditCommandAction>::all.end());
        all.erase(EditCommandAction::addToDictionary);
        return all;
    }();
    return actions;
}

} // namespace zv
