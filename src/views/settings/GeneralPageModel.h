#pragma once
// "Allgemein": the dictation sounds and notices, the quick-dictionary shortcut with its conflict
// list, the wake words, and the interface language and appearance. Every control writes the
// settings store at once; the interface language applies after a restart, which the application
// offers as soon as the store reports the change.

#include "components/HotkeyRecorderModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace zv {

class Appearance;
class SettingsStore;

// The shortcuts a quick-dictionary recording must not collide with, in their order: the primary,
// the secondary (only with the tester interface), assistant, agent, translation and the three
// field shortcuts.
std::vector<ShortcutEntry> quickDictionaryConflicts(const SettingsStore& settings);

class GeneralPageModel : public QObject, public ShortcutConflictSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the general page's model")
    Q_PROPERTY(bool startSound READ startSound NOTIFY changed)
    Q_PROPERTY(QString sound READ sound NOTIFY soundChanged)
    Q_PROPERTY(QVariantList soundRows READ soundRows CONSTANT)
    Q_PROPERTY(bool pauseOtherAudio READ pauseOtherAudio NOTIFY changed)
    Q_PROPERTY(QString notificationPosition READ notificationPosition NOTIFY changed)
    Q_PROPERTY(QVariantList positionOptions READ positionOptions CONSTANT)
    Q_PROPERTY(zv::HotkeyRecorderModel* quickDictionaryRecorder READ quickDictionaryRecorder CONSTANT)
    Q_PROPERTY(QVariantMap quickDictionaryShortcut READ quickDictionaryShortcut NOTIFY changed)
    Q_PROPERTY(bool hasQuickDictionaryShortcut READ hasQuickDictionaryShortcut NOTIFY changed)
    Q_PROPERTY(QStringList wakeWords READ wakeWords NOTIFY changed)
    Q_PROPERTY(QString uiLanguage READ uiLanguage NOTIFY changed)
    Q_PROPERTY(QVariantList uiLanguageOptions READ uiLanguageOptions CONSTANT)
    // "system", "light" or "dark": what the windows follow.
    Q_PROPERTY(QString appearance READ appearance NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions CONSTANT)

public:
    GeneralPageModel(SettingsStore& settings, Appearance& appearance, KeyCaptureSource* keys = nullptr);

    bool startSound() const;
    QString sound() const;
    QVariantList soundRows() const;
    bool pauseOtherAudio() const;
    QString notificationPosition() const;
    QVariantList positionOptions() const;
    HotkeyRecorderModel* quickDictionaryRecorder() { return &quickDictionary_; }
    // The shortcuts a quick dictionary shortcut must not collide with.
    std::vector<ShortcutEntry> otherShortcuts() const override;
    QVariantMap quickDictionaryShortcut() const;
    bool hasQuickDictionaryShortcut() const;
    QStringList wakeWords() const;
    QString uiLanguage() const;
    QVariantList uiLanguageOptions() const;
    QString appearance() const;
    QVariantList appearanceOptions() const;

    Q_INVOKABLE void setStartSound(bool on);
    Q_INVOKABLE void setSound(const QString& raw);
    Q_INVOKABLE void setPauseOtherAudio(bool on);
    Q_INVOKABLE void setNotificationPosition(const QString& raw);
    Q_INVOKABLE void clearQuickDictionaryShortcut();
    Q_INVOKABLE void setWakeWords(const QStringList& words);
    Q_INVOKABLE void setUiLanguage(const QString& raw);
    Q_INVOKABLE void setAppearance(const QString& raw);
    // "Probe hören", and every change of the sound while the page is shown.
    Q_INVOKABLE void playSoundPreview();

Q_SIGNALS:
    // The sound's preview button: the tones play the chosen start sound.
    void soundPreviewRequested();
    void changed();
    void soundChanged();
    void appearanceChanged();

private:
    SettingsStore& settings_;
    Appearance& appearance_;
    HotkeyRecorderModel quickDictionary_;
};

} // namespace zv
