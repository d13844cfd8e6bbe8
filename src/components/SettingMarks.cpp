#include "components/SettingMarks.h"

#include "stores/SettingID.h"
#include "stores/SettingsStore.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace zv {

SettingMarks::SettingMarks(SettingsStore& settings, const LoginItem& loginItem)
    : settings_(settings), loginItem_(loginItem) {
    const QMetaObject* meta = settings.metaObject();
    const QMetaMethod relay = staticMetaObject.method(staticMetaObject.indexOfSignal("changed()"));
    QList<int> connected;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal() || connected.contains(property.notifySignalIndex()))
            continue;
        connected.append(property.notifySignalIndex());
        connect(&settings, property.notifySignal(), this, relay);
    }
}

bool SettingMarks::testerUIActive() const {
    return settings_.testerUIActive();
}

bool SettingMarks::isModified(const QString& setting) const {
    const std::optional<SettingID> id = SettingID::fromText(setting);
    return id && id->isModified(settings_, loginItem_);
}

QString SettingMarks::title(const QString& setting) const {
    const std::optional<SettingID> id = SettingID::fromText(setting);
    return id ? id->displayLabel().title : QString();
}

QString SettingMarks::section(const QString& setting) const {
    const std::optional<SettingID> id = SettingID::fromText(setting);
    return id ? id->displayLabel().section : QString();
}

void SettingMarkState::setMarks(SettingMarks* marks) {
    if (marks_ == marks)
        return;
    disconnect(marksChanged_);
    marks_ = marks;
    if (marks)
        marksChanged_ = connect(marks, &SettingMarks::changed, this, &SettingMarkState::refresh);
    Q_EMIT inputChanged();
    refresh();
}

void SettingMarkState::setSetting(const QString& setting) {
    if (setting_ == setting)
        return;
    setting_ = setting;
    Q_EMIT inputChanged();
    refresh();
}

void SettingMarkState::setExplicitDeviation(const QVariant& deviation) {
    if (explicitDeviation_ == deviation)
        return;
    explicitDeviation_ = deviation;
    Q_EMIT inputChanged();
    refresh();
}

void SettingMarkState::refresh() {
    bool shown = false;
    if (marks_ && marks_->testerUIActive()) {
        if (explicitDeviation_.isValid() && !explicitDeviation_.isNull())
            shown = explicitDeviation_.toBool();
        else if (!setting_.isEmpty())
            shown = marks_->isModified(setting_);
    }
    if (shown_ == shown)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

} // namespace zv
