#pragma once
// ZVNavRow: a row of the sidebar (and of the settings layer's column) — an 18-point icon, the title
// and, for a way out of the app, the external mark at the trailing end. The selected surface
// shows while the row is active or hovered, fading over 0.12 s; a change before the row is first
// shown takes effect at once. A window that comes up under a pointer at rest (a restart) reports
// the row below it as entered: the row shows as hovered once the pointer moves, so the new window
// frames its active row alone. The whole row is the click target and takes no focus. Assistive
// technology reads it as a button named by its title, selected while active. Drawn by the item
// itself, its title's glyphs included, laid out as a Text item lays them out: windows show many
// rows, and a control of nested QML items costs several times what its few visible parts cost.

#include "components/ControlAccessibility.h"
#include "components/Env.h"
#include "components/PaintedControl.h"
#include "components/TextLine.h"

#include <QPointer>
#include <QVarLengthArray>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace zv {

class ZVNavRow;

// What hears the clicks of the rows it made, told of each after the row's `clicked`: a list of
// rows hears them all without a connection for each.
class NavRowClicks {
public:
    virtual void rowClicked(ZVNavRow* row) = 0;

protected:
    ~NavRowClicks() = default;
};

// The base named in full: the QML type registry reads the name as written.
class ZVNavRow : public zv::ZVPaintedControl {
    Q_OBJECT
    QML_ELEMENT
    // The destination the row stands for (empty for the settings entry).
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isExternal READ isExternal WRITE setIsExternal NOTIFY isExternalChanged)
    Q_PROPERTY(bool isHovering READ hovered NOTIFY hoveredChanged)
    // How far the selected surface shows, 0..1 (eased).
    Q_PROPERTY(qreal selection READ selection NOTIFY selectionChanged)

public:
    static constexpr qreal kHeight = 36;
    static constexpr qreal kRadius = 9;
    static constexpr int kFadeMs = 120;

    explicit ZVNavRow(QQuickItem* parent = nullptr);
    ~ZVNavRow() override;

    QString destination() const { return destination_; }
    void setDestination(const QString& destination);
    QString iconName() const { return iconName_; }
    void setIconName(const QString& name);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool isActive() const { return active_; }
    void setIsActive(bool active);
    bool isExternal() const { return external_; }
    void setIsExternal(bool external);
    qreal selection() const { return selection_; }

    // Before it completes: `owner` draws the row (calling `paint` with the painter moved to the
    // row's place) and is asked to draw again wherever the row's looks change. The row itself
    // then has no picture of its own; it still takes the pointer and reads as a button. A list
    // of rows drawn as one item costs a fraction of a picture per row.
    void setPaintedBy(QQuickItem* owner);
    // Who hears the row's clicks besides the connections to `clicked`; null for nobody.
    void reportClicksTo(NavRowClicks* clicks) { clicks_ = clicks; }

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;
    // About what a row's key takes.
    static constexpr qsizetype kKeyBytes = 192;
    // The words of a key, gathered where it is made (on the stack), then taken at once.
    using KeyWords = QVarLengthArray<char, 8 * (kKeyBytes + 48)>;
    // Appends the row's picture key to `key` (a list that draws its rows keys them all at once).
    void addToKey(KeyWords& key) const;

public Q_SLOTS:
    // A click from code: reports it as a click by the pointer does.
    void click();

Q_SIGNALS:
    void destinationChanged();
    void iconNameChanged();
    void titleChanged();
    void isActiveChanged();
    void isExternalChanged();
    void selectionChanged();
    void clicked();

protected:
    void activate() override { click(); }
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverChange() override;
    void envChange() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

private:
    // Fades the selected surface towards what the row's state asks for.
    void followSelection();
    void setSelection(qreal selection);
    void layOutTitle();
    // Asks for the row to be drawn again, by itself or by the item that draws it.
    void repaint();
    // Whether the pointer, now at `global`, has moved in the row's window since its rows first
    // heard of it (kept on the window, for all its rows).
    bool pointerMovedInWindow(QPointF global) const;

    QString destination_;
    QString iconName_;
    QString title_;
    bool active_ = false;
    bool external_ = false;
    qreal selection_ = 0;
    QVariantAnimation* fade_ = nullptr;
    QPointer<QQuickItem> paintedBy_;
    NavRowClicks* clicks_ = nullptr;
    TextLine titleLine_;
    QFont titleFont_; // the font it is laid out in
    QByteArray titleFontKey_; // and that font's key
    ControlAccessibility accessibility_;
};

} // namespace zv
