#pragma once
// The dictation-mode page: the two output modes as cards, editing by voice for the chosen mode,
// and, once only, the warning that a wake word is itself a dictation command.
// DictationModePageModel is the page's link to the settings (the application object owns it);
// DictationModePageState is one shown page's warning, made by the page and gone with it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class SettingsStore;
class UserDefaults;

// The wake words, quick ones first, that equal a command phrase, as stored.
QStringList conflictingTriggers(const QStringList& quickTriggers, const QStringList& dialogTriggers);
// "Dein Weckwort „Punkt.“ ist auch ein Diktierbefehl – …" for the conflicting wake words.
QString triggerConflictNotice(const QStringList& triggers);

class DictationModePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the dictation-mode page's model")
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    // The selected Live card differs from the default output mode.
    Q_PROPERTY(bool liveDeviates READ liveDeviates NOTIFY liveChanged)
    Q_PROPERTY(bool voiceEdit READ voiceEdit WRITE setVoiceEdit NOTIFY voiceEditChanged)
    Q_PROPERTY(bool translationEnabled READ translationEnabled NOTIFY translationEnabledChanged)
    Q_PROPERTY(bool testerUIActive READ testerUIActive NOTIFY testerUIActiveChanged)

public:
    static inline const QString kConflictShownKey = QStringLiteral("editCommandTriggerConflictNoticeShown");

    DictationModePageModel(SettingsStore& settings, std::shared_ptr<UserDefaults> defaults);

    bool live() const;
    // Standard is the default output mode.
    bool liveDeviates() const { return live(); }
    bool voiceEdit() const;
    void setVoiceEdit(bool on);
    bool translationEnabled() const;
    bool testerUIActive() const;

    // A card was clicked: Live or Standard.
    Q_INVOKABLE void pick(bool live);
    // "Alle Befehle anzeigen", whatever the link names.
    Q_INVOKABLE void openCommandReference();

    // The warning to show now, given the one shown (none while voice editing is off); marks it
    // as shown the first time.
    std::optional<QString> refreshConflictNotice(const std::optional<QString>& shown);

Q_SIGNALS:
    // "Alle Befehle anzeigen" was chosen: the main window shows the command reference.
    void commandReferenceRequested();
    void liveChanged();
    void voiceEditChanged();
    void translationEnabledChanged();
    void testerUIActiveChanged();

private:
    SettingsStore& settings_;
    std::shared_ptr<UserDefaults> defaults_;
};

class DictationModePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::DictationModePageModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The wake-word warning; empty for none.
    Q_PROPERTY(QString conflictNotice READ conflictNotice NOTIFY conflictNoticeChanged)

public:
    explicit DictationModePageState(QObject* parent = nullptr) : QObject(parent) {}

    DictationModePageModel* model() const { return model_; }
    void setModel(DictationModePageModel* model);
    QString conflictNotice() const { return notice_.value_or(QString()); }

    // The page came on screen: checks the wake words, then again on every change of the switch.
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void modelChanged();
    void conflictNoticeChanged();

private:
    void refresh();

    QPointer<DictationModePageModel> model_;
    QMetaObject::Connection watch_;
    std::optional<QString> notice_;
};

} // namespace zv
