#pragma once
// "Daten & Privatsphäre": the general retention of transcripts and recordings, the context-text
// switch, and the permissions section. A retention that keeps dictations for a shorter time is
// only stored after the user confirmed it in the app-wide dialog; a longer one at once.

#include "models/Retention.h"
#include "platform/microphone/MicrophonePermission.h"
#include "shell/PrivacyPanes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class ConfirmCenter;
class SettingsStore;

// At least one catalogue module keeps its own retention.
bool anyModuleHasOwnRetention();
// A module with its own retention is not covered by the general retention: it has no stored
// choice or an explicit one (following the general retention does not count).
bool moduleRetentionExceptionApplies(const SettingsStore& settings);

class PrivacyPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the privacy page's model")
    // The raw value of the stored retention.
    Q_PROPERTY(QString retention READ retention NOTIFY retentionChanged)
    // The menu's rows: [{option: raw, label}] in the menu's order.
    Q_PROPERTY(QVariantList retentionRows READ retentionRows CONSTANT)
    Q_PROPERTY(bool showsOwnRetentionNotice READ showsOwnRetentionNotice CONSTANT)
    Q_PROPERTY(bool fieldContextEnabled READ fieldContextEnabled NOTIFY fieldContextEnabledChanged)

public:
    PrivacyPageModel(SettingsStore& settings, ConfirmCenter& confirm);

    QString retention() const;
    QVariantList retentionRows() const;
    bool showsOwnRetentionNotice() const { return anyModuleHasOwnRetention(); }
    bool fieldContextEnabled() const;

    // The menu's pick: decided on the main queue after the pick returned, against the value
    // stored at that moment.
    Q_INVOKABLE void chooseRetention(const QString& raw);
    Q_INVOKABLE void setFieldContextEnabled(bool enabled);

Q_SIGNALS:
    void retentionChanged();
    void fieldContextEnabledChanged();

private:
    void decide(HistoryRetention to);

    SettingsStore& settings_;
    ConfirmCenter& confirm_;
};

// The permissions section: microphone access and the accessibility trust, read afresh whenever
// the section is shown, the program becomes active or the user asks.
class PermissionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the permissions section's model")
    // 0 not determined, 1 restricted, 2 denied, 3 authorised.
    Q_PROPERTY(int micStatus READ micStatus NOTIFY changed)
    Q_PROPERTY(bool micGranted READ micGranted NOTIFY changed)
    Q_PROPERTY(bool axGranted READ axGranted NOTIFY changed)
    Q_PROPERTY(bool requestingMic READ requestingMic NOTIFY changed)

public:
    explicit PermissionsModel(PermissionAccess& access);

    int micStatus() const { return static_cast<int>(micStatus_); }
    bool micGranted() const { return micStatus_ == MicrophoneAuthorization::authorized; }
    bool axGranted() const { return axGranted_; }
    bool requestingMic() const { return requestingMic_; }

    // The section came on screen: its state starts afresh from the platform's answers.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void requestMicrophoneAccess();
    Q_INVOKABLE void openMicrophoneSettings();
    Q_INVOKABLE void requestAccessibilityAccess();

Q_SIGNALS:
    void changed();

private:
    PermissionAccess& access_;
    MicrophoneAuthorization micStatus_ = MicrophoneAuthorization::notDetermined;
    bool axGranted_ = false;
    bool requestingMic_ = false;
    // Tells a late answer of a request from an earlier showing apart.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

} // namespace zv
