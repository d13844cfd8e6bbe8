#pragma once
// ZVSettingsRow: the standard settings row — title (with the default marker after it), an
// optional subtitle under it, and the control at the trailing end. The control is what the row
// holds (`ZVSettingsRow { title: …; ZVToggle {} }`). With a control column width the controls of
// consecutive rows line up and the row aligns at the top; otherwise the control keeps its own
// width and the row centres vertically. Laid out by the item itself: settings pages hold many.
// Assistive technology reads a control of the row that has no name of its own (a switch, a
// picker, a slider, a field) by the row's title, described by its subtitle, as a label beside a
// control names it; a control with a `rowTitle` property (a shortcut field, which shows a value)
// gets the title there and names itself by it.

#include "components/ComposedItem.h"
#include "components/ControlAccessibility.h"
#include "components/SettingMarks.h"

#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

class ZVSettingsRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    // The default marker after the title: the settings it follows, the setting, and an optional
    // deviation that decides alone. Without settings to follow no marker is made.
    Q_PROPERTY(zv::SettingMarks* marks READ marks WRITE setMarks NOTIFY marksChanged)
    Q_PROPERTY(QString setting READ setting WRITE setSetting NOTIFY settingChanged)
    Q_PROPERTY(QVariant deviates READ deviates WRITE setDeviates NOTIFY deviatesChanged)
    // < 0: the control keeps its own width and the row centres vertically.
    Q_PROPERTY(qreal controlColumnWidth READ controlColumnWidth WRITE setControlColumnWidth NOTIFY
                   controlColumnWidthChanged)
    Q_PROPERTY(bool columned READ columned NOTIFY controlColumnWidthChanged)
    // The width the row leaves for its control beside the title (and its marker): a control that
    // can wrap, such as a status text, takes at most this.
    Q_PROPERTY(qreal controlRoom READ controlRoom NOTIFY controlRoomChanged)
    Q_PROPERTY(QQmlListProperty<QObject> control READ control)
    Q_CLASSINFO("DefaultProperty", "control")

public:
    explicit ZVSettingsRow(QQuickItem* parent = nullptr);
    ~ZVSettingsRow() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    SettingMarks* marks() const { return marks_; }
    void setMarks(SettingMarks* marks);
    QString setting() const { return setting_; }
    void setSetting(const QString& setting);
    QVariant deviates() const { return deviates_; }
    void setDeviates(const QVariant& deviates);
    qreal controlColumnWidth() const { return controlColumnWidth_; }
    void setControlColumnWidth(qreal width);
    bool columned() const { return controlColumnWidth_ >= 0; }
    qreal controlRoom() const { return controlRoom_; }
    QQmlListProperty<QObject> control();

    // The parts, for tests: the title's and subtitle's Text items (null until made) and the
    // item that holds the control.
    QQuickItem* titleItem() const { return titleText_; }
    QQuickItem* subtitleItem() const { return subtitleText_; }
    QQuickItem* controlSlot() const { return slot_; }

Q_SIGNALS:
    void titleChanged();
    void subtitleChanged();
    void marksChanged();
    void settingChanged();
    void deviatesChanged();
    void controlColumnWidthChanged();
    void controlRoomChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    static void appendControl(QQmlListProperty<QObject>* list, QObject* object);
    static qsizetype controlCount(QQmlListProperty<QObject>* list);
    static QObject* controlAt(QQmlListProperty<QObject>* list, qsizetype index);

    qreal slotWidth() const;
    void makeParts();
    void makeMarker();
    void restyle();
    void watch(QQuickItem* item);
    void relayout();
    void layOutOnce();
    // Names the row's controls once assistive technology is active, after the controls have made
    // their own accessibility objects.
    void nameControlsWhenActive();
    void nameControls();

    QString title_;
    QString subtitle_;
    QPointer<SettingMarks> marks_;
    QString setting_;
    QVariant deviates_;
    qreal controlColumnWidth_ = -1;
    qreal controlRoom_ = 0;
    QList<QObject*> controls_;
    QQuickItem* slot_ = nullptr;
    QQuickItem* titleText_ = nullptr;
    QQuickItem* subtitleText_ = nullptr;
    QPointer<QQuickItem> marker_;
    QPointer<ZVEnv> env_;
    SettlingLayout settling_;
    ControlAccessibility accessibility_;
    // The controls the row named, and the description it gave them.
    QList<QPointer<QQuickItem>> named_;
    QString givenDescription_;
    bool namingQueued_ = false;
};

} // namespace zv
