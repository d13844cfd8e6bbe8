#pragma once
// The rows of an agent question's numbered choices: each choice is offered the whole width and
// takes what it needs of it (a long label wraps inside its button), and the choices stand side by
// side in rows that break at the card's width, `abstand` apart in a row and between rows. A choice
// is never moved to a new row when it is the first in its row: wider than the width, it overhangs.
//
// The rows are the shared flow rule (flowRows); sizing and placement are pure functions of the
// sizes the children answered for the proposed width.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zv {

// The layout's size for the children's answers to a proposal of `breite` (none: left open).
QSizeF agentWrapSize(const std::vector<QSizeF>& antworten, std::optional<double> breite, double abstand);
// The top-left corner of each child inside `bounds`, each child placed at the size it answered.
std::vector<QPointF> agentWrapPlacement(const std::vector<QSizeF>& antworten, const QRectF& bounds,
                                        double abstand);

class AgentUmbruchLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double abstand READ abstand WRITE setAbstand NOTIFY abstandChanged)

public:
    explicit AgentUmbruchLayout(QQuickItem* parent = nullptr);

    double abstand() const { return abstand_; }
    void setAbstand(double abstand);

Q_SIGNALS:
    void abstandChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    // A child's answer to the proposal of `breite`: its ideal width, at most `breite`, and the
    // height it takes at that width.
    static QSizeF antwort(QQuickItem* kind, double breite);
    void laterRelayout();

    double abstand_ = 8;
    bool imLayout_ = false;
};

} // namespace zv
