#pragma once
// The dictation controller: the one long-lived object that coordinates a dictation, from the key
// press through the speech session to the text in the field, and what follows when a stream breaks
// off. The application object creates exactly one for the whole run. It lives on the main thread.
//
// The operations are split over several files by concern (start and anchoring, delivery at the
// end, rescue and recovery, triggers); each keeps the state it reads and writes in its own block
// below. Collaborators that are not built by this class come in through the seams of the block
// that uses them.

#include "base/Clock.h"
#include "session/DictationRun.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zv {

class AccountStore;
class DictationSession;
class HistoryStore;
class SessionStore;
class SettingsStore;

class DictationController : public QObject {
    Q_OBJECT

public:
    DictationController();
    ~DictationController() override;
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    // ---- Stores, held weakly: each may be gone, and every use checks for that ----
    std::weak_ptr<DictationSession> session;
    QPointer<SettingsStore> settings;
    QPointer<SessionStore> store;
    QPointer<HistoryStore> history;
    QPointer<AccountStore> account;

    // ---- The current dictation ----
    DictationRun run;
    DictationOutputMode sessionOutputMode = DictationOutputMode::standard;
    // Bumped by disable so that late insertion callbacks are ignored.
    int insertCallbackEpoch = 0;

    // ---- Start, live set-up and field anchoring ----

    // ---- Delivery at the end of a dictation ----

    // ---- Rescue after a stream loss ----

    // ---- Recovery list ----

    // ---- Triggers, admission and lifecycle ----
};

} // namespace zv
