#pragma once
// The rows of one glossary group: as tall as all its entries, but only the rows in (or next to)
// the visible part of the scroll view around it exist. Rows that scroll out are kept and given
// the entries that scroll in, in this group or in another made from the same delegate. Outside
// a scroll view every row is made.

#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantList>

#include <vector>

namespace zv {

class GlossaryRows : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The entries, one row each; a row gets its entry as `modelData`.
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    // How many rows exist now.
    Q_PROPERTY(int madeRows READ madeRows NOTIFY madeRowsChanged)

public:
    explicit GlossaryRows(QQuickItem* parent = nullptr);
    ~GlossaryRows() override;

    QVariantList entries() const { return entries_; }
    void setEntries(const QVariantList& entries);
    QQmlComponent* delegate() const { return delegate_; }
    void setDelegate(QQmlComponent* delegate);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    int madeRows() const { return int(shown_.size()); }

    // The rows to show for a visible band [top, bottom) in the item's coordinates: one row more
    // on either side, clamped to the entries; empty when nothing is near.
    static std::pair<int, int> rowRange(double top, double bottom, double rowHeight, int count);

    // Puts the rows that have left the visible band away for any group of the same delegate.
    void releaseRowsOutOfView();

Q_SIGNALS:
    void entriesChanged();
    void delegateChanged();
    void rowHeightChanged();
    void madeRowsChanged();
    // A row was made (rows given other entries later are not made again).
    void rowMade(QQuickItem* row);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watchAncestors();
    void clearRows();
    // Hides a row that scrolled out and offers it to every group of the same delegate.
    void putAway(QQuickItem* row);
    QQuickItem* makeRow(int index);
    void place(QQuickItem* row, int index);
    // The rows to show now (all of them outside a scroll view).
    std::pair<int, int> rangeInView() const;

    QVariantList entries_;
    QPointer<QQmlComponent> delegate_;
    double rowHeight_ = 36;
    QPointer<QQuickItem> viewport_;
    std::vector<QMetaObject::Connection> watches_;
    QHash<int, QQuickItem*> shown_;
};

} // namespace zv
