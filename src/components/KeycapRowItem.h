#pragma once
// ZVKeycapRow: a shortcut as a row of key caps (`spacing` apart), laid out and painted by one item:
// rows of shortcuts are common and each cap as items of its own is costly. Compact, each cap looks
// like a compact ZVKeycap (22 high): its material (selected; the control material on a neutral
// surface; inset glass on a picture) and its text, centred. Not compact, each looks like a large
// ZVKeycap `capHeight` high: the key cap material, or on a picture glass that is lit while `lit`.
// Without keys it shows one cap with the `placeholder` text, if there is one. Assistive technology
// reads the row as one static text, the shortcut's spoken label. ZVShortcutKeys in QML. A row whose
// material casts no shadow (glass on a picture) paints itself; one with shadows paints in a child
// as large as the row and the room its shadows need.

#include "components/ControlAccessibility.h"
#include "components/KeyCaps.h"
#include "components/MainShortcutFieldModel.h"
#include "components/Materials.h"
#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class ZVEnv;

// The base named in full: the QML type registry reads the name as written.
class ZVKeycapRow : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZVShortcutKeys)
    // {keyCode (absent or < 0: none), modifiers, isFnKey, display}
    Q_PROPERTY(QVariantMap shortcut READ shortcut WRITE setShortcut NOTIFY shortcutChanged)
    // A shortcut field whose shortcut the row shows, followed as it changes, in place of setting
    // `shortcut` (none while null).
    Q_PROPERTY(zv::MainShortcutFieldModel* field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(bool imageGround READ imageGround WRITE setImageGround NOTIFY imageGroundChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    Q_PROPERTY(qreal capHeight READ capHeight WRITE setCapHeight NOTIFY compactChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(bool lit READ lit WRITE setLit NOTIFY litChanged)
    Q_PROPERTY(int count READ count NOTIFY layoutChanged)
    // Whether assistive technology passes the row by: the control it lies in reads its label.
    Q_PROPERTY(bool accessibleIgnored READ accessibleIgnored WRITE setAccessibleIgnored NOTIFY
                   accessibleIgnoredChanged)
    // What assistive technology reads for the shortcut ("⌘ rechts").
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY shortcutChanged)

public:
    explicit ZVKeycapRow(QQuickItem* parent = nullptr);
    ~ZVKeycapRow() override;

    QVariantMap shortcut() const { return shortcut_; }
    void setShortcut(const QVariantMap& shortcut);
    MainShortcutFieldModel* field() const { return field_; }
    void setField(MainShortcutFieldModel* field);
    bool imageGround() const { return imageGround_; }
    void setImageGround(bool on);
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& text);
    bool compact() const { return compact_; }
    void setCompact(bool on);
    qreal capHeight() const { return capHeight_; }
    void setCapHeight(qreal height);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    bool lit() const { return lit_; }
    void setLit(bool on);
    bool accessibleIgnored() const { return accessibleIgnored_; }
    void setAccessibleIgnored(bool on);
    int count() const { return int(caps_.size()); }
    QString accessibleLabel() const;

    struct Cap {
        QString text;
        QRectF rect;        // in the row
        QPointF textOrigin; // the text's top left, in the row
        int font = 0;
        QRectF globe; // a large fn cap's globe, in the row; empty for none
    };
    const std::vector<Cap>& caps() const { return caps_; }

    // How a row lays out `shortcut` (the `placeholder` cap without keys): its caps side by side at
    // its top, and its size (empty without caps). `largeCapFont`: the larger compact font.
    struct Layout {
        std::vector<Cap> caps;
        QSizeF size;
    };
    static Layout layOut(const QVariantMap& shortcut, const QString& placeholder, bool compact,
                         qreal capHeight, qreal spacing, bool imageGround, bool largeCapFont);
    // The same for a shortcut held as it is stored, not as the map QML reads.
    static Layout layOut(const DictationShortcut& shortcut, const QString& placeholder, bool compact,
                         qreal capHeight, qreal spacing, bool imageGround, bool largeCapFont);

    // What a row draws: its caps on their material, with their texts and globes, over the caps
    // and the room the material's shadows need (`margin` on each side).
    struct Look {
        MaterialPlan plan;
        qreal radius = 0;
        QColor ink;
        QColor globeInk;
        qreal margin = 0;
    };
    static Look lookOf(bool imageGround, bool neutral, bool compact, bool lit, bool dark, qreal capHeight,
                       const ZVEnv* env);
    // `caps` drawn in `look` on a clear picture `size` points large (the row and its margins), as
    // Qt Quick draws a painted item; rows show the same few shortcuts again each time their page
    // is made, so a picture drawn once is kept for the next that shows the same (the latest few).
    static QImage picture(const std::vector<Cap>& caps, const Look& look, QSizeF size, qreal dpr);
    // The font of the caps' texts and the material they sit on, for the current surface.
    QFont capFont() const;
    bool neutral() const;
    bool dark() const;

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;

Q_SIGNALS:
    void shortcutChanged();
    void fieldChanged();
    void imageGroundChanged();
    void placeholderChanged();
    void compactChanged();
    void spacingChanged();
    void litChanged();
    void layoutChanged();
    void accessibleIgnoredChanged();

protected:
    // The environment is looked up once the item is complete (see ZVEnv::of).
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // The larger of the caps' two fonts: on a neutral surface, not on a picture.
    bool largeCapFont() const;
    void relayout();
    void nameForAssistiveTechnology();

    QVariantMap shortcut_;
    QPointer<MainShortcutFieldModel> field_;
    bool imageGround_ = false;
    QString placeholder_;
    bool compact_ = true;
    qreal capHeight_ = 50;
    qreal spacing_ = 4;
    bool lit_ = false;
    bool accessibleIgnored_ = false;
    bool layingOut_ = false;
    std::vector<Cap> caps_;
    Look look_;
    QPointer<ZVEnv> env_;
    // Made only for a row with shadows, or smaller than its caps.
    QQuickItem* painting_ = nullptr;
    ControlAccessibility accessibility_;
    ControlAccessibility labelWanted_;
};

} // namespace zv
