#include "session/SessionWithoutOwner.h"

#include "session/DictationSession.h"
#include "session/SessionLog.h"

#include <utility>

namespace zv {

bool SessionWithoutOwner::post(const NotificationEvent&) {
    reportOnce();
    return false;
}

std::shared_ptr<DictationSession> SessionWithoutOwner::create(DictationSession::Dependencies dependencies,
                                                              DictationRecordingFiles& recordings) {
    auto self = std::make_shared<SessionWithoutOwner>();
    auto session =
        DictationSession::create(std::move(dependencies), {self, self, self, self, self, recordings});
    DictationSession* raw = session.get();
    QObject::connect(raw, &DictationSession::finished, raw, [raw, self](const DictationResult&) {
        // Only while no owner has put its own results peer in place.
        if (raw->resultsPeer().get() == static_cast<SessionResults*>(self.get()))
            self->reportOnce();
    });
    return session;
}

void SessionWithoutOwner::reportOnce() {
    if (!std::exchange(reported_, true))
        qCInfo(lcDictation) << "Diktat ohne Besitzer: Ergebnis und Hinweise werden nicht weitergegeben.";
}

} // namespace zv
