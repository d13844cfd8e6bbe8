#pragma once
// The blocking card over the main window while the service refuses this version: its texts, and
// "Jetzt aktualisieren", which asks the updater to install at once and falls back to the web
// site's start page. The card cannot be dismissed; it goes only when the block ends.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace zv {

class AppCompatibilityGate;
class ExternalOpener;
class RequiredUpdateInstall;

class AppBlockedOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the update overlay's model")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool blockedByDictation READ blockedByDictation NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString dictationNotice READ dictationNotice CONSTANT FINAL)

public:
    // `startPage`: the web site's start page, none when the site setting gives no https address.
    // `updates` installs the required update; `opener` opens the start page in the default browser.
    AppBlockedOverlayModel(AppCompatibilityGate* gate, QString appDisplayName, std::optional<QUrl> startPage,
                           RequiredUpdateInstall& updates, ExternalOpener& opener);
    ~AppBlockedOverlayModel() override;

    static QString titleFor(const QString& appDisplayName);
    static QString messageFor(const QString& appDisplayName, const std::optional<QString>& requiredVersion);

    bool shown() const;
    QString title() const { return titleFor(appDisplayName_); }
    QString message() const;
    bool checking() const { return checking_; }
    bool blockedByDictation() const { return blockedByDictation_; }
    QString dictationNotice() const;

    // "Jetzt aktualisieren"; ignored while an earlier press awaits the updater's answer.
    Q_INVOKABLE void installUpdate();
    // The updater's answers to a press: nothing to install (the start page opens while the app is
    // still blocked), or a dictation holds the install back.
    void installFellBack();
    void installBlocked();

Q_SIGNALS:
    void shownChanged();
    void stateChanged();

private:
    void setState(bool checking, bool blockedByDictation);

    QPointer<AppCompatibilityGate> gate_;
    QString appDisplayName_;
    std::optional<QUrl> startPage_;
    RequiredUpdateInstall& updates_;
    ExternalOpener& opener_;
    bool checking_ = false;
    bool blockedByDictation_ = false;
};

} // namespace zv
