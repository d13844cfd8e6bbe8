#pragma once
// What the dictation pipeline's rescue operations speak of: the delivery, the automatic recovery
// policy, the sidecar context, the service's records and the notices they post.

#include "diagnostics/TelemetryEvent.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "history/RescueContext.h"
#include "models/Notification.h"
#include "models/WritingStyle.h"
#include "networking/APIClient.h"
#include "networking/APIError.h"
#include "networking/LLMTypes.h"
#include "rescue/AutoRecoveryPolicy.h"
#include "rescue/PendingWork.h"
#include "rescue/RescueTypes.h"
#include "session/DictationSessionTypes.h"
#include "session/RescueDelivery.h"

#include <QSet>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class DictationRecorder;
class RescueTranscribeService;

} // namespace zv
