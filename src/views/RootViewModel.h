#pragma once
// What the main window shows: nothing but its surface until the launch-time update check has
// ended, then the sign-in while nobody is signed in, the first-run flow until it is completed, and
// the main window after that. The sign-in and the first run appear light; the main window follows
// the appearance setting. Every answer follows the session, the updater's launch gate and the
// stored "hasCompletedOnboarding" as they change. The model also owns what outlives a page swap of
// the first run (the part that finishes it).

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class Appearance;
class SessionStore;
class UpdaterController;
class UserDefaults;

class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the root view's model")
    Q_PROPERTY(bool gatePassed READ gatePassed NOTIFY contentChanged FINAL)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged FINAL)
    // ZVEnv.Light, or the appearance setting's request while the main window shows.
    Q_PROPERTY(int requestedScheme READ requestedScheme NOTIFY requestedSchemeChanged FINAL)
    // The first-run flow's view (empty while the app has none: the main window stands in).
    Q_PROPERTY(QUrl onboardingFlow READ onboardingFlow CONSTANT FINAL)
    Q_PROPERTY(QObject* onboarding READ onboarding CONSTANT FINAL)

public:
    enum Content { Empty, SignIn, Onboarding, Main };
    Q_ENUM(Content)

    struct Inputs {
        SessionStore* session = nullptr;
        UpdaterController* updater = nullptr; // none: the gate counts as passed
        UserDefaults* defaults = nullptr;
        Appearance* appearance = nullptr;
        QUrl onboardingFlow;
        // What finishes the first run; it lives as long as the window's model.
        std::unique_ptr<QObject> onboarding;
    };

    static inline const QString kOnboardedKey = QStringLiteral("hasCompletedOnboarding");

    // The decision itself. Without a flow to show, a due first run shows the main window.
    static Content contentFor(bool gatePassed, bool signedIn, bool onboarded, bool hasOnboardingFlow);
    // ZVEnv's scheme values: light except on the main window, which takes `appearanceScheme`.
    static int schemeFor(Content content, int appearanceScheme);

    explicit RootViewModel(Inputs inputs);
    ~RootViewModel() override;

    bool gatePassed() const;
    Content content() const { return content_; }
    int requestedScheme() const;
    QUrl onboardingFlow() const { return onboardingFlow_; }
    QObject* onboarding() const { return onboarding_.get(); }

Q_SIGNALS:
    void contentChanged();
    void requestedSchemeChanged();

private:
    void refresh();

    QPointer<SessionStore> session_;
    QPointer<UpdaterController> updater_;
    QPointer<UserDefaults> defaults_;
    QPointer<Appearance> appearance_;
    QUrl onboardingFlow_;
    std::unique_ptr<QObject> onboarding_;
    Content content_ = Empty;
    int scheme_ = -1;
};

} // namespace zv
