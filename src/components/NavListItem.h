#pragma once
// ZVNavList: a column of sidebar rows (ZVNavRow), one for each entry of `rows` — a list of maps
// with "destination", "icon" and "title" — 2 points apart, as wide as the list; its height is
// what the rows take. The row of the `current` destination is active; a click on a row reports
// its destination (`selected`). Each row is named "nav-" and its destination. The rows are made
// here rather than by a repeater's delegate: a sidebar shows several of them in every window,
// and a delegate costs more to make than the row it makes. The list draws its rows, each as it
// would draw itself, in one picture; the rows take the pointer and read as buttons. An action row
// may follow the entries (`actionTitle`, `actionIcon`, named "nav-" and `actionName`): never
// active, its click reports `actionClicked`. An item made from `lead` the first time `leadShown`
// is true, and kept from then on, stands above the rows while `leadShown` is, as wide as the
// list, the rows 2 points below it: a slot that few windows ever fill is no item of its own.

#include "components/NavRowItem.h"
#include "components/WindowPaintedItem.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlComponent;

namespace zv {

// The base named in full: the QML type registry reads the name as written.
class ZVNavList : public zv::ZVWindowPaintedItem, private NavRowClicks {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString actionName READ actionName WRITE setActionName NOTIFY actionChanged)
    Q_PROPERTY(QString actionIcon READ actionIcon WRITE setActionIcon NOTIFY actionChanged)
    Q_PROPERTY(QString actionTitle READ actionTitle WRITE setActionTitle NOTIFY actionChanged)
    Q_PROPERTY(QQmlComponent* lead READ lead WRITE setLead NOTIFY leadChanged)
    Q_PROPERTY(bool leadShown READ leadShown WRITE setLeadShown NOTIFY leadShownChanged)

public:
    static constexpr qreal kSpacing = 2;

    explicit ZVNavList(QQuickItem* parent = nullptr);
    ~ZVNavList() override;

    QVariantList rows() const { return rows_; }
    void setRows(const QVariantList& rows);
    QString current() const { return current_; }
    void setCurrent(const QString& current);
    int count() const { return int(items_.size()); }
    QString actionName() const { return actionName_; }
    void setActionName(const QString& name);
    QString actionIcon() const { return actionIcon_; }
    void setActionIcon(const QString& icon);
    QString actionTitle() const { return actionTitle_; }
    void setActionTitle(const QString& title);
    QQmlComponent* lead() const { return lead_; }
    void setLead(QQmlComponent* lead);
    bool leadShown() const { return leadShown_; }
    void setLeadShown(bool shown);

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;

Q_SIGNALS:
    void rowsChanged();
    void currentChanged();
    void selected(const QString& destination);
    void actionChanged();
    void actionClicked();
    void leadChanged();
    void leadShownChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void rowClicked(ZVNavRow* row) override;
    // The environment the rows share, found once; the list hears its changes for all of them.
    ZVEnv* rowEnvironment();
    void makeRows();
    void makeAction();
    // Makes the lead item once it is first shown; shows or hides it.
    void showLead();
    void placeRows();
    // The entries' rows, then the action row.
    template <class Each> void forEachRow(Each each) const;

    QVariantList rows_;
    QString current_;
    std::vector<ZVNavRow*> items_;
    QString actionName_;
    QString actionIcon_;
    QString actionTitle_;
    ZVNavRow* action_ = nullptr;
    bool holdPlacing_ = false;
    QPointer<QQmlComponent> lead_;
    bool leadShown_ = false;
    QPointer<QQuickItem> leadItem_;
    QPointer<ZVEnv> rowEnv_;
};

} // namespace zv
