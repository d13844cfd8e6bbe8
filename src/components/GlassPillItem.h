#pragma once
// ZVGlassPill: a glass pill on a picture — a white icon (or an item put in the pill, such as a
// shortcut's keys), a white caption cut at `captionCap` with an ellipsis, and a chevron, on the
// picture's glass, lit while hovered or while `open` (its popover shows). 34 high, 10 inside each
// end. Disabled it shows as it is and takes no pointer. Assistive technology reads it as a button
// named by its caption. Drawn by the item itself, its caption as glyphs. Its face (GlassPillFace)
// is what the start page's hero draws for each of its pills, a shortcut's keys included, as
// compact caps on the picture's glass.

#include "components/ComposedItem.h"
#include "components/ControlAccessibility.h"
#include "components/Env.h"
#include "components/KeycapRowItem.h"
#include "components/PaintedControl.h"

#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class PictureKey;

// What a glass pill shows, laid out in a pill of a given height and painted from the pill's
// top-left corner: the ZVGlassPill item draws one, the start page's hero draws its pills as
// parts of its own picture.
class GlassPillFace {
public:
    static constexpr qreal kInset = 10;

    // None when empty.
    QString iconName;
    QString caption;
    qreal captionCap = 240;
    bool chevron = true;
    // Room at the leading end for the keys or an item put in the pill, in place of the icon.
    qreal leadingWidth = 0;

    // Lays the parts out in a pill `height` high; returns the pill's width.
    qreal layOut(qreal height);
    // Lays out the keys of `shortcut` (the `placeholder` cap without keys; none when that is empty
    // too) as compact caps on the picture's glass, 10 in from the leading end and centred
    // vertically, and makes room for them. Call before layOut().
    void layOutKeys(const DictationShortcut& shortcut, const QString& placeholder, qreal height, bool dark,
                    const ZVEnv* env);
    // Everything paint() reads besides the pill's size, in `key`.
    void addTo(PictureKey& key, bool lit, const ZVEnv* env, qreal dpr) const;
    void paint(QPainter* painter, QSizeF size, bool lit, const ZVEnv* env, qreal dpr) const;

    qreal width() const { return width_; }
    qreal captionWidth() const { return captionWidth_; }
    bool captionElided() const { return captionElided_; }
    // The keys' caps as drawn, in the row of caps they make (its top-left corner at keysRect's,
    // inside its margins), and where the keys' picture lies in the pill (with the margins).
    const std::vector<ZVKeycapRow::Cap>& keyCaps() const { return keyCaps_; }
    QRectF keysRect() const { return keysRect_; }
    qreal keysMargin() const { return keysLook_.margin; }

private:
    QImage keysPicture(qreal dpr) const;

    std::vector<ZVKeycapRow::Cap> keyCaps_; // in their row
    ZVKeycapRow::Look keysLook_;
    QRectF keysRect_;
    qreal chevronX_ = 0;
    // The caption as drawn: its glyphs, from its line's top-left corner at `captionAt_`.
    QList<QGlyphRun> captionGlyphs_;
    QString captionShown_; // the text they are of, in `captionFont_`
    QFont captionFont_;
    QPointF captionAt_;
    qreal captionWidth_ = 0;
    qreal captionHeight_ = 0;
    bool captionElided_ = false;
    qreal width_ = 0;
};

// The base named in full: the QML type registry reads the name as written.
class ZVGlassPill : public zv::ZVPaintedControl {
    Q_OBJECT
    QML_ELEMENT
    // None when empty.
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    // Room at the leading end for an item put in the pill (the keys of a shortcut), in place of
    // the icon; 0 for none.
    Q_PROPERTY(qreal leadingWidth READ leadingWidth WRITE setLeadingWidth NOTIFY leadingWidthChanged)
    // The item put in the pill at its leading end, placed by the pill: 10 in from that end and
    // centred vertically as a centre anchor centres it, its room as wide as the item would be.
    Q_PROPERTY(QQuickItem* leadingItem READ leadingItem WRITE setLeadingItem NOTIFY leadingItemChanged)
    Q_PROPERTY(qreal captionCap READ captionCap WRITE setCaptionCap NOTIFY captionCapChanged)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool chevron READ chevron WRITE setChevron NOTIFY chevronChanged)
    // What a click does, for assistive technology ("Kürzel ändern"); none when empty.
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription WRITE setAccessibleDescription NOTIFY
                   accessibleDescriptionChanged)
    // Whether the lit glass shows (hovered or open).
    Q_PROPERTY(bool lit READ lit NOTIFY litChanged)

public:
    static constexpr qreal kHeight = 34;
    static constexpr qreal kRadius = 10;

    explicit ZVGlassPill(QQuickItem* parent = nullptr);
    ~ZVGlassPill() override;

    QString iconName() const { return face_.iconName; }
    void setIconName(const QString& name);
    QString caption() const { return face_.caption; }
    void setCaption(const QString& caption);
    qreal leadingWidth() const { return face_.leadingWidth; }
    void setLeadingWidth(qreal width);
    QQuickItem* leadingItem() const { return leadingItem_; }
    void setLeadingItem(QQuickItem* item);
    qreal captionCap() const { return face_.captionCap; }
    void setCaptionCap(qreal cap);
    bool open() const { return open_; }
    void setOpen(bool open);
    bool chevron() const { return face_.chevron; }
    void setChevron(bool on);
    bool lit() const { return lit_; }
    QString accessibleDescription() const { return description_; }
    void setAccessibleDescription(const QString& description);

    // The caption's room in the pill, and whether it is cut short with an ellipsis.
    qreal captionWidth() const { return face_.captionWidth(); }
    bool captionElided() const { return face_.captionElided(); }

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;

public Q_SLOTS:
    // A click from code: reports it as a click by the pointer does.
    void click();

Q_SIGNALS:
    void iconNameChanged();
    void captionChanged();
    void leadingWidthChanged();
    void leadingItemChanged();
    void captionCapChanged();
    void openChanged();
    void chevronChanged();
    void litChanged();
    void accessibleDescriptionChanged();
    void clicked();

protected:
    void activate() override { click(); }
    void classBegin() override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverChange() override;
    void envChange() override;

private:
    void relayout();
    void placeLeadingItem();
    void updateLit();

    QString description_;
    QPointer<QQuickItem> leadingItem_;
    GlassPillFace face_;
    bool open_ = false;
    bool lit_ = false;
    SettlingLayout layout_;
    ControlAccessibility accessibility_;
};

} // namespace zv
