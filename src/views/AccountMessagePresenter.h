#pragma once
// What the main window lays over its content, one at a time: an account message addressed to the
// signed-in account, a server announcement, the setup card of a content module that some part of
// the system asked for, or a module's one-time welcome. Messages wait while the window is not the
// key window of the active application, while a dictation runs or its text is being delivered,
// while the window shows a modal, a confirmation or the block of an outdated version, and until
// the account's messages have been fetched afresh for the current visit of the window. Closing or
// acting on a card is reported to the account-message store. Main thread; timers on the scheduler.

#include "components/AnnouncementCardModel.h"
#include "foundation/Cancellable.h"
#include "models/Announcement.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AccountMessageStore;
class AnnouncementImageFetcher;
class AnnouncementService;
class AppCompatibilityGate;
class AppRouter;
class ConfirmCenter;
class DictationPipeline;
class ExternalOpener;
class ModuleSetupHost;
class UserDefaults;
struct ContentModule;

// One candidate for the window: its presentation id ("announcement:<id>", "module:<slug>:welcome"
// or ":setup", or an account message's own id) and what it shows.
struct PresentedMessage {
    QString id;
    std::optional<AnnouncementCard> card;
    std::optional<AccountMessage> accountMessage;
    // The content module's slug for a setup or welcome; empty otherwise.
    QString moduleSlug;
    bool withWelcome = false;
    // Asked for through the router: shown even after a dismissal in the same visit.
    bool requested = false;
    bool operator==(const PresentedMessage&) const = default;
};

class AccountMessagePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the message presenter")
    // A message is laid over the window: its content blurred, disabled and hidden from
    // accessibility, a scrim that swallows clicks, the card centred.
    Q_PROPERTY(bool shown READ shown NOTIFY visibleChanged FINAL)
    // The visible message is an announcement card (account message or announcement).
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY visibleChanged FINAL)
    // The visible message is a module's setup card.
    Q_PROPERTY(bool showsModuleSetup READ showsModuleSetup NOTIFY visibleChanged FINAL)
    // The id of the visible message; a new id is a fresh card.
    Q_PROPERTY(QString presentedID READ presentedID NOTIFY visibleChanged FINAL)
    Q_PROPERTY(zv::AnnouncementCardModel* card READ card NOTIFY visibleChanged FINAL)
    // The window shows a modal of its own (an account dialog, the command reference).
    Q_PROPERTY(bool hasAccountModal READ hasAccountModal WRITE setHasAccountModal NOTIFY inputsChanged FINAL)
    // The window shows its own content, not the sign-in or the first run: only then is it ready
    // for a message.
    Q_PROPERTY(bool showsContent READ showsContent WRITE setShowsContent NOTIFY inputsChanged FINAL)

public:
    struct Inputs {
        AccountMessageStore* messages = nullptr;
        AnnouncementService* announcements = nullptr;
        AppRouter* router = nullptr;
        DictationPipeline* controller = nullptr;
        ConfirmCenter* confirm = nullptr;
        AppCompatibilityGate* gate = nullptr;
        // "welcomeShown.<slug>".
        UserDefaults* defaults = nullptr;
        AnnouncementImageFetcher* images = nullptr;
        QString appVersion;
    };

    // `opener` opens an https page outside the app; `setup` shows a module's setup card, or takes
    // it down.
    AccountMessagePresenter(Inputs inputs, ExternalOpener& opener, ModuleSetupHost& setup);
    ~AccountMessagePresenter() override;

    // How often a waiting presentation looks again: a delivery in progress, a button held.
    static constexpr auto kInsertionPoll = std::chrono::milliseconds(200);

    // What the window observer reports: key window of the active application, visible, not
    // minimised and not closing.
    void setWindowReady(bool ready);
    bool windowReady() const { return windowReady_; }
    // Follows `window` and the application's state, reporting on the next turn of the main queue.
    Q_INVOKABLE void observeWindow(QQuickWindow* window);

    bool hasAccountModal() const { return hasAccountModal_; }
    void setHasAccountModal(bool modal);
    bool showsContent() const { return showsContent_; }
    void setShowsContent(bool shows);

    std::optional<PresentedMessage> currentCandidate() const;
    bool canPresent() const;
    bool isShowingModuleSetup() const;
    bool presentationAllowed() const;
    std::optional<PresentedMessage> visibleMessage() const;
    bool windowChecked() const { return windowChecked_; }
    bool dismissedThisVisit() const { return dismissedThisVisit_; }

    bool shown() const { return visibleMessage().has_value(); }
    bool showsCard() const;
    bool showsModuleSetup() const;
    QString presentedID() const { return presentedID_.value_or(QString()); }
    AnnouncementCardModel* card() const { return cardModel_.get(); }

    // The card's close control, a page's button, and the setup card's way out.
    void dismissPresented(const PresentedMessage& message);
    void performPageAction(const AnnouncementCard::Page& page, const PresentedMessage& message);
    void closeModuleSetup(const PresentedMessage& message);
    // The setup card this presenter opened was closed through its way out.
    void moduleSetupClosed();

Q_SIGNALS:
    void visibleChanged();
    void inputsChanged();

private:
    struct Key {
        std::optional<QString> id;
        std::optional<AnnouncementCard> card;
        bool allowed = false;
        bool operator==(const Key&) const = default;
    };
    Key presentationKey() const;
    std::optional<PresentedMessage> announcementCandidate(bool criticalOnly) const;
    std::optional<QString> moduleWelcomeCandidate() const;
    // Something the derived values read changed: a new key restarts the presentation run.
    void reevaluate();
    void startVisitRun();
    void startPresentationRun();
    void continuePresentation(quint64 run, PresentedMessage candidate);
    bool runStillValid(quint64 run, const PresentedMessage& candidate) const;
    void setPresentedID(std::optional<QString> id);
    void syncViews();
    // Whether the observed window is ready now; a change is reported on the next turn.
    void evaluateWindow();

    Inputs in_;
    ExternalOpener& opener_;
    ModuleSetupHost& setup_;
    bool windowReady_ = false;
    bool windowChecked_ = false;
    bool hasAccountModal_ = false;
    bool dismissedThisVisit_ = false;
    std::optional<QString> presentedID_;
    std::optional<PresentedMessage> openModuleSetup_;
    // The message whose setup card is up through the host.
    std::optional<PresentedMessage> setupShown_;
    std::optional<Key> lastKey_;
    quint64 visitRun_ = 0;
    quint64 presentationRun_ = 0;
    std::optional<Cancellable> pending_;
    std::unique_ptr<AnnouncementCardModel> cardModel_;
    std::optional<QString> cardFor_;
    std::optional<QString> setupFor_;
    QPointer<QWindow> window_;
    bool observedValue_ = false;
    bool closing_ = false;
    bool showsContent_ = true;
};

} // namespace zv
