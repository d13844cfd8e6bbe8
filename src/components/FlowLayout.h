#pragma once
// The wrapping layout of the shared controls: children left to right in rows, a new row when the
// next child would cross the available width, like words in a paragraph. Each child keeps its
// ideal (implicit) size; a child wider than the whole width starts its own row and overhangs.
//
// The rows are a pure function (flowRows); ZVFlowLayout places its visible child items by it.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <vector>

namespace zv {

struct FlowItem {
    int index = 0;
    double x = 0;
    QSizeF size;
};

struct FlowRow {
    double y = 0;
    double height = 0;
    double width = 0;
    std::vector<FlowItem> items;
};

constexpr double kFlowUnbounded = std::numeric_limits<double>::infinity();

std::vector<FlowRow> flowRows(const std::vector<QSizeF>& sizes, double maxWidth, double spacing,
                              double lineSpacing);
// The size the layout reports for a proposed width (kFlowUnbounded: none).
QSizeF flowSize(const std::vector<QSizeF>& sizes, double proposedWidth, double spacing, double lineSpacing);
// The top-left corner of each child inside `bounds`; `alignment` places each row
// (left, centre, right), `rowAlignment` each child within its row (top, centre, bottom).
std::vector<QPointF> flowPlacement(const std::vector<QSizeF>& sizes, const QRectF& bounds, double spacing,
                                   double lineSpacing, Qt::Alignment alignment, Qt::Alignment rowAlignment);

class ZVFlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY layoutChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY layoutChanged)
    Q_PROPERTY(Qt::Alignment rowAlignment READ rowAlignment WRITE setRowAlignment NOTIFY layoutChanged)
    // The width the rows take, at most the layout's own width.
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY contentSizeChanged)

public:
    explicit ZVFlowLayout(QQuickItem* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double lineSpacing);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment rowAlignment() const { return rowAlignment_; }
    void setRowAlignment(Qt::Alignment alignment);
    double contentWidth() const { return contentWidth_; }

    // Lays the children out now instead of at the next polish.
    Q_INVOKABLE void relayout();

Q_SIGNALS:
    void layoutChanged();
    void contentSizeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    std::vector<QQuickItem*> laidOut() const;

    double spacing_ = 8;
    double lineSpacing_ = 8;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    Qt::Alignment rowAlignment_ = Qt::AlignTop;
    double contentWidth_ = 0;
    bool inLayout_ = false;
};

} // namespace zv
