#pragma once
// ZVNavList: a column of sidebar rows (ZVNavRow), one for each entry of `rows` — a list of maps
// with "destination", "icon" and "title" — 2 points apart, as wide as the list; its height is
// what the rows take. The row of the `current` destination is active; a click on a row reports
// its destination (`selected`). Each row is named "nav-" and its destination. The rows are made
// here rather than by a repeater's delegate: a sidebar shows several of them in every window,
// and a delegate costs more to make than the row it makes.

#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class ZVNavRow;

class ZVNavList : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    static constexpr qreal kSpacing = 2;

    explicit ZVNavList(QQuickItem* parent = nullptr);
    ~ZVNavList() override;

    QVariantList rows() const { return rows_; }
    void setRows(const QVariantList& rows);
    QString current() const { return current_; }
    void setCurrent(const QString& current);
    int count() const { return int(items_.size()); }

Q_SIGNALS:
    void rowsChanged();
    void currentChanged();
    void selected(const QString& destination);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void makeRows();
    void placeRows();

    QVariantList rows_;
    QString current_;
    std::vector<ZVNavRow*> items_;
};

} // namespace zv
