#pragma once
// The agent-mode settings page: the switch, the state of the three integrations (Claude Code,
// Codex, Grok Build) with the time of each one's last message, the receiver's failure, the
// read-aloud, voice-mode, shortcut and panel options, and the removal of the whole integration
// behind a confirmation. Setting up and removing is the loop manager's; the page mirrors what its
// installers publish.

#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

class AgentLoopManager;
class AgentVorleser;
class ConfirmCenter;
class SettingsStore;
class UserDefaults;
struct AgentIntegrationStatus;

// "Nicht eingerichtet", "Aktiv", "Eingerichtet, aber deaktiviert", or a failure's own message.
QString agentIntegrationStatusText(const AgentIntegrationStatus& status);
// Codex set up without its question tool says that questions do not arrive.
QString codexIntegrationStatusText(const AgentIntegrationStatus& status, bool frageToolBereit);
// "Letzte Meldung vor …", or the hint to restart running sessions when none came yet (a stored time
// of 0 or less counts as none).
QString agentLastMessageText(double storedSeconds, double nowSeconds, const QString& locale);

class AgentModusPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the agent-mode page's model")
    Q_PROPERTY(bool aktiv READ aktiv NOTIFY changed)
    // {key, title, status, installed, lastMessage} per integration, in the order Claude Code, Codex,
    // Grok Build.
    Q_PROPERTY(QVariantList integrations READ integrations NOTIFY changed)
    Q_PROPERTY(QString empfaengerFehler READ empfaengerFehler NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString vorleseUmfang READ vorleseUmfang NOTIFY changed)
    Q_PROPERTY(QString hoerWartezeit READ hoerWartezeit NOTIFY changed)
    Q_PROPERTY(QString hoerPause READ hoerPause NOTIFY changed)
    Q_PROPERTY(QString bedenkzeit READ bedenkzeit NOTIFY changed)
    Q_PROPERTY(QString stimme READ stimme NOTIFY changed)
    Q_PROPERTY(QVariantList vorleseUmfangRows READ vorleseUmfangRows CONSTANT)
    Q_PROPERTY(QVariantList hoerWartezeitRows READ hoerWartezeitRows CONSTANT)
    Q_PROPERTY(QVariantList hoerPauseRows READ hoerPauseRows CONSTANT)
    Q_PROPERTY(QVariantList bedenkzeitRows READ bedenkzeitRows CONSTANT)
    Q_PROPERTY(QVariantList stimmeRows READ stimmeRows CONSTANT)

public:
    static constexpr int kRefreshSeconds = 30;

    // The panel opens on `loop` and the voice sample plays on `reader`, each while it lives;
    // without one nothing happens.
    AgentModusPageModel(SettingsStore& settings, UserDefaults& defaults, ConfirmCenter& confirm,
                        AgentLoopManager* loop, AgentVorleser* reader);

    bool aktiv() const;
    QVariantList integrations() const;
    QString empfaengerFehler() const;
    int revision() const { return revision_; }
    QString vorleseUmfang() const;
    QString hoerWartezeit() const;
    QString hoerPause() const;
    QString bedenkzeit() const;
    QString stimme() const;
    static QVariantList vorleseUmfangRows();
    static QVariantList hoerWartezeitRows();
    static QVariantList hoerPauseRows();
    static QVariantList bedenkzeitRows();
    static QVariantList stimmeRows();

    Q_INVOKABLE void setAktiv(bool on);
    // The page's plain switches, by settings-store property name; anything else is refused.
    Q_INVOKABLE bool flag(const QString& name) const;
    Q_INVOKABLE void setFlag(const QString& name, bool on);
    Q_INVOKABLE void setVorleseUmfang(const QString& raw);
    Q_INVOKABLE void setHoerWartezeit(const QString& raw);
    Q_INVOKABLE void setHoerPause(const QString& raw);
    Q_INVOKABLE void setBedenkzeit(const QString& raw);
    Q_INVOKABLE void setStimme(const QString& raw);

    // The page came on screen or went away: the last-message lines redraw every 30 s meanwhile.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();

    // "Entfernen": asks first; only "Entfernen" in the confirmation removes.
    Q_INVOKABLE void requestRemoval();
    Q_INVOKABLE void openPanel();
    Q_INVOKABLE void playVoiceSample();

    static const QStringList& switchNames();

Q_SIGNALS:
    void changed();

private:
    void bump();

    SettingsStore& settings_;
    UserDefaults& defaults_;
    ConfirmCenter& confirm_;
    QPointer<AgentLoopManager> loop_;
    QPointer<AgentVorleser> reader_;
    int revision_ = 0;
    Cancellable ticker_;
};

} // namespace zv
