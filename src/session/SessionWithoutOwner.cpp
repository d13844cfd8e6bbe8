#include "session/SessionWithoutOwner.h"

#include "session/DictationSession.h"
#include "session/SessionLog.h"

#include <utility>

namespace zv {

DictationSession::Peers SessionWithoutOwner::peers() {
    auto self = std::make_shared<SessionWithoutOwner>();
    return {self, self, self, self, self};
}

bool SessionWithoutOwner::post(const NotificationEvent&) {
    reportOnce();
    return false;
}

void SessionWithoutOwner::result(const QString&) {
    reportOnce();
}

void SessionWithoutOwner::reportOnce() {
    if (!std::exchange(reported_, true))
        qCInfo(lcDictation) << "Diktat ohne Besitzer: Ergebnis und Hinweise werden nicht weitergegeben.";
}

} // namespace zv
