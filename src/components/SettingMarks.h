#pragma once
// What the tester's default-value markers read: whether the tester interface is on and whether a
// setting differs from its default. SettingMarks follows the settings store (every published
// change); one SettingMarkState per marker decides whether that marker shows.
//
// Settings are named in their text form ("primaryShortcut", "moduleContext:medizin", …).

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SettingsStore;
class LoginItem;

class SettingMarks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the setting marks")
    Q_PROPERTY(bool testerUIActive READ testerUIActive NOTIFY changed)

public:
    SettingMarks(SettingsStore& settings, const LoginItem& loginItem);

    bool testerUIActive() const;
    // False for a name that is no setting.
    Q_INVOKABLE bool isModified(const QString& setting) const;
    // The setting's name and section in the interface language (empty for no setting).
    Q_INVOKABLE QString title(const QString& setting) const;
    Q_INVOKABLE QString section(const QString& setting) const;

Q_SIGNALS:
    // After any change the settings store publishes.
    void changed();

private:
    SettingsStore& settings_;
    const LoginItem& loginItem_;
};

class SettingMarkState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::SettingMarks* marks READ marks WRITE setMarks NOTIFY inputChanged)
    Q_PROPERTY(QString setting READ setting WRITE setSetting NOTIFY inputChanged)
    // When set (true or false) it decides alone, whatever the setting holds.
    Q_PROPERTY(
        QVariant explicitDeviation READ explicitDeviation WRITE setExplicitDeviation NOTIFY inputChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit SettingMarkState(QObject* parent = nullptr) : QObject(parent) {}

    SettingMarks* marks() const { return marks_; }
    void setMarks(SettingMarks* marks);
    QString setting() const { return setting_; }
    void setSetting(const QString& setting);
    QVariant explicitDeviation() const { return explicitDeviation_; }
    void setExplicitDeviation(const QVariant& deviation);
    bool shown() const { return shown_; }

Q_SIGNALS:
    void inputChanged();
    void shownChanged();

private:
    void refresh();

    QPointer<SettingMarks> marks_;
    QMetaObject::Connection marksChanged_;
    QString setting_;
    QVariant explicitDeviation_;
    bool shown_ = false;
};

} // namespace zv
