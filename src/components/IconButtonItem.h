#pragma once
// ZVGlyphButton: a square button that shows only an icon, painted by the item itself (lists and
// notices hold many). A faint ink wash fades in over it while hovered; a tooltip bubble shows after
// the pointer rested 0.175 s (made the first time the pointer comes over it); with a confirmation
// icon a click shows that icon in the accent colour until 1.4 s after the last click. Disabled
// it dims to 0.55. The pointing hand shows over it. Assistive technology reads it as a button named
// by its tooltip, whose press action clicks it. ZVIconButton in QML.

#include "components/ControlAccessibility.h"
#include "components/PaintedControl.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QVariantAnimation;

namespace zv {

class ZVConfirmFlash;

// The base named in full: the QML type registry reads the name as written.
class ZVGlyphButton : public zv::ZVPaintedControl {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZVIconButton)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)
    Q_PROPERTY(QString tooltip READ tooltip WRITE setTooltip NOTIFY tooltipChanged)
    // The side of the button; the icon is 17 at 30 and above, 15 below unless `glyphSize` says.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qreal glyphSize READ glyphSize WRITE setGlyphSize RESET resetGlyphSize NOTIFY sizeChanged)
    // The icon's colour (default: the secondary text colour); with `strongOnHover` the primary
    // text colour while hovered.
    Q_PROPERTY(QColor tint READ tint WRITE setTint RESET resetTint NOTIFY tintChanged)
    Q_PROPERTY(bool strongOnHover READ strongOnHover WRITE setStrongOnHover NOTIFY tintChanged)
    // Whether the hover wash shows.
    Q_PROPERTY(bool washed READ washed WRITE setWashed NOTIFY washedChanged)
    Q_PROPERTY(QString confirmIcon READ confirmIcon WRITE setConfirmIcon NOTIFY confirmIconChanged)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY confirmedChanged)

public:
    static constexpr int kWashMs = 120;
    static constexpr qreal kWashOpacity = 0.06;

    explicit ZVGlyphButton(QQuickItem* parent = nullptr);
    ~ZVGlyphButton() override;

    QString iconName() const { return iconName_; }
    void setIconName(const QString& name);
    QString tooltip() const { return tooltip_; }
    void setTooltip(const QString& tooltip);
    qreal size() const { return size_; }
    void setSize(qreal size);
    qreal glyphSize() const;
    void setGlyphSize(qreal size);
    void resetGlyphSize();
    QColor tint() const;
    void setTint(const QColor& tint);
    void resetTint();
    bool strongOnHover() const { return strongOnHover_; }
    void setStrongOnHover(bool on);
    bool washed() const { return washed_; }
    void setWashed(bool washed);
    QString confirmIcon() const { return confirmIcon_; }
    void setConfirmIcon(const QString& icon);
    bool confirmed() const;

    // The icon shown and its colour, as painted now.
    QString shownIcon() const;
    QColor shownColor() const;

    void paint(QPainter* painter) override;

public Q_SLOTS:
    // A click from code: reports it as a click by the pointer does.
    void click();

Q_SIGNALS:
    void iconNameChanged();
    void tooltipChanged();
    void sizeChanged();
    void tintChanged();
    void washedChanged();
    void confirmIconChanged();
    void confirmedChanged();
    void clicked();
    // A click, reported before the confirmation starts.
    void activated();

protected:
    void activate() override { click(); }
    void componentComplete() override;
    void hoverChange() override;
    void envChange() override;

private:
    void makeTooltip();

    QString iconName_;
    QString tooltip_;
    qreal size_ = 30;
    std::optional<qreal> glyphSize_;
    std::optional<QColor> tint_;
    bool strongOnHover_ = false;
    bool washed_ = true;
    QString confirmIcon_;
    qreal wash_ = 0; // 0..1 of the wash's full opacity
    QVariantAnimation* washFade_ = nullptr;
    ZVConfirmFlash* flash_ = nullptr;
    QPointer<QQuickItem> tip_;
    ControlAccessibility accessibility_;
};

} // namespace zv
