#pragma once
// ZVKeycapRow: a shortcut as a row of compact key caps (22 high, 4 apart), laid out and painted
// by one item: rows of shortcuts are common and each cap as items of its own is costly. Each cap
// looks like a compact ZVKeycap: its material (selected; the control material on a neutral
// surface; inset glass on a picture) and its text, centred. Assistive technology reads the row as
// one static text, the shortcut's spoken label. ZVShortcutKeys in QML.

#include "components/ControlAccessibility.h"
#include "components/KeyCaps.h"

#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class ZVEnv;

class ZVKeycapRow : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZVShortcutKeys)
    // {keyCode (absent or < 0: none), modifiers, isFnKey, display}
    Q_PROPERTY(QVariantMap shortcut READ shortcut WRITE setShortcut NOTIFY shortcutChanged)
    Q_PROPERTY(bool imageGround READ imageGround WRITE setImageGround NOTIFY imageGroundChanged)
    Q_PROPERTY(int count READ count NOTIFY layoutChanged)
    // What assistive technology reads for the shortcut ("⌘ rechts").
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY shortcutChanged)

public:
    explicit ZVKeycapRow(QQuickItem* parent = nullptr);
    ~ZVKeycapRow() override;

    QVariantMap shortcut() const { return shortcut_; }
    void setShortcut(const QVariantMap& shortcut);
    bool imageGround() const { return imageGround_; }
    void setImageGround(bool on);
    int count() const { return int(caps_.size()); }
    QString accessibleLabel() const;

    struct Cap {
        QString text;
        QRectF rect;        // in the row
        QPointF textOrigin; // the text's top left, in the row
    };
    const std::vector<Cap>& caps() const { return caps_; }
    // The font of the caps' texts and the material they sit on, for the current surface.
    QFont capFont() const;
    bool neutral() const;
    bool dark() const;

Q_SIGNALS:
    void shortcutChanged();
    void imageGroundChanged();
    void layoutChanged();

protected:
    // The environment is looked up once the item is complete (see ZVEnv::of).
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // The larger of the caps' two fonts: on a neutral surface, not on a picture.
    bool largeCapFont() const;
    void relayout();

    QVariantMap shortcut_;
    bool imageGround_ = false;
    std::vector<Cap> caps_;
    QPointer<ZVEnv> env_;
    QQuickItem* painting_ = nullptr;
    ControlAccessibility accessibility_;
};

} // namespace zv
