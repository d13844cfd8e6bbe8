#pragma once
// The status item's menu: rebuilt from the stores each time it is about to be shown, with the
// dictation, field-anchor, audio, agent and window commands, the live-translation, dictation-mode
// and microphone submenus, and a watch over its openings that reopens a menu that opened without
// being visible.

#include "base/Clock.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Cancellable.h"
#include "platform/statusitem/StatusItem.h"
#include "session/DictationSession.h"
#include "stores/AppRouter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AccountStore;
class AppDelegate;
class AudioInputDevices;
class DictationSession;
class HistoryStore;
class SessionStore;
class SettingsStore;
class UserDefaults;

// What the menu asks of the dictation pipeline.
class DictationPipelineCommands {
public:
    virtual ~DictationPipelineCommands() = default;
    virtual void toggle() = 0;
    virtual void toggleFieldAnchor() = 0;
    virtual void focusFieldAnchorCommand() = 0;
    // Releases the anchor for the user, with its notice.
    virtual void releaseFieldAnchor() = 0;
    virtual void insertText(const QString& text, bool markup) = 0;
    // The anchored field's label; none while no field is anchored.
    virtual std::optional<QString> fieldAnchorLabel() const = 0;
    // The phase of a finished dictation's text while it is processed (refining, assisting); none
    // otherwise, when the dictation's own phase holds.
    virtual std::optional<DictationSession::Phase> processingPhase() const = 0;
};

// What the menu asks of agent mode (the loop manager, its inbox and its panel).
class AgentLoopManagerCommands {
public:
    virtual ~AgentLoopManagerCommands() = default;
    virtual bool eingangAktiv() const = 0;
    virtual int wartendeAnzahl() const = 0;
    virtual bool inboxPausiert() const = 0;
    virtual void pauseBeenden() = 0;
    virtual void pauseUmschaltenManuell() = 0;
    virtual void panelOeffnen() = 0;
};

class MenuBarController : public QObject, public StatusItem::MenuSource {
    Q_OBJECT

public:
    static constexpr Duration kDelayedCommand = std::chrono::milliseconds(500);
    static constexpr Duration kProbeDelay = std::chrono::milliseconds(150);
    static constexpr Duration kCloseCheckDelay = std::chrono::seconds(1);
    static constexpr Duration kReopenDelay = std::chrono::milliseconds(50);
    static constexpr Duration kReopenCheckDelay = std::chrono::seconds(1);

    MenuBarController(DictationPipelineCommands& commands, AgentLoopManagerCommands& agent);
    ~MenuBarController() override;

    // ---- References, all held weakly ----
    QPointer<SessionStore> session;
    QPointer<AccountStore> account;
    QPointer<SettingsStore> settings;
    std::weak_ptr<DictationSession> dictation;
    // The dictation pipeline, only as long as it lives: its commands are skipped once it is gone.
    QPointer<QObject> controller;
    QPointer<HistoryStore> history;
    QPointer<AppRouter> router;
    QPointer<AppDelegate> appDelegate;
    QPointer<UserDefaults> defaults;
    // The input catalogue; it outlives this controller.
    AudioInputDevices* inputDevices = nullptr;
    DictationPipelineCommands& commands;
    AgentLoopManagerCommands& agent;
    QString appDisplayName = QStringLiteral("ZelvanVoice");

    // ---- Opening watch ----
    bool menueOffen = false;
    int oeffnungsNummer = 0;
    bool neuOeffnenAnstehend = false;
    bool zweiterVersuch = false;
    int versuchsNummer = 0;

    // Makes this controller the delegate of the status item's menu.
    void attach(StatusItem& item);

    bool isReady() const;
    MenuModel rebuild() const;
    MenuModel menu() const override { return rebuild(); }
    // Runs the action of a chosen entry.
    void perform(const QString& action, const std::optional<QString>& represented);
    void openPage(MainDestination page);

    // The menu's opening and closing reports.
    void menuWillOpen();
    void menuDidEndTracking();
    void handleMenuClosed();
    void probeMenuVisibility();
    // Showing the main window ends a reopen that is still pending.
    void cancelPendingReopen();

    static QString languageName(const QString& code);

Q_SIGNALS:
    // "Beenden" was chosen.
    void terminateRequested();
    // A line of the category app, also written to the shared diagnostic log.
    void appLogged(const QString& event, const DiagFields& fields);

private:
    MenuEntry translationItem(bool ready) const;
    MenuEntry translationSourceItem(bool ready, const QString& main, const QString& source,
                                    bool followsMain) const;
    MenuEntry dictationModeItem(bool ready) const;
    MenuEntry microphoneItem(bool ready) const;
    // Runs `work(*this)` after the menu has closed, while this controller lives.
    template <typename Work> void runLater(Work work);
    void attemptReopen(int attempt);
    void checkReopenHappened(int attempt);
    void endTransient();
    bool isStatusMenu() const;
    void logApp(const QString& event, const DiagFields& fields = {});

    std::optional<Cancellable> pruefTimer_;
    // The item whose menu this controller makes; told to forget it when the controller goes.
    QPointer<StatusItem> menuItem_;
};

} // namespace zv
