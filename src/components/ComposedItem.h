#pragma once
// What the controls that build their insides in C++ share (ZVSettingsRow, ZVNotice, ZVToken):
// pages hold many of them, and a control of nested QML items with bindings between them costs
// several times what its few visible parts cost. Their parts are made here, with their
// properties set before they complete, and placed by the control.

#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

class QQuickItem;

namespace zv {

class ZVTextStyle;

// A new child of `parent` of the QML type `type` from `module` ("QtQuick", "Text"), made from a
// document compiled once per engine, with `properties` set before it completes. Null when
// `parent` was not made by an engine.
QQuickItem* makeQmlChild(QQuickItem* parent, const QString& module, const QString& type,
                         const QVariantMap& properties = {});

// A plain-text Text item in `style` (its font, line height and colour in the given scheme), as
// ZVText sets it. `measured`: the owner reads the text's implicit size. A Text item finds it in a
// layout of its own the first time it is asked, after the layout it made on completion; asked
// before it completes, it finds it in that first layout.
QQuickItem* makeStyledText(QQuickItem* parent, const ZVTextStyle& style, bool dark,
                           const QVariantMap& properties = {}, bool measured = false);
// Sets the colour of `style` in the given scheme on a Text item again.
void recolorStyledText(QQuickItem* text, const ZVTextStyle& style, bool dark);

// A C++ item made as the engine makes its own: begun, parented, set up, then completed (a
// component looks its environment up on completion).
template <class T, class SetUp> T* makeCompletedChild(QQuickItem* parent, SetUp setUp);
template <class T> T* makeCompletedChild(QQuickItem* parent) {
    return makeCompletedChild<T>(parent, [](T*) {});
}

// Lays a control out until its sizes settle: setting an implicit size may resize the control,
// which asks for another layout from inside the one running; that one then runs again (at most
// four passes in all).
class SettlingLayout {
public:
    template <class LayOutOnce> void run(LayOutOnce layOutOnce) {
        if (laying_) {
            again_ = true;
            return;
        }
        laying_ = true;
        for (int pass = 0; pass < 4; ++pass) {
            again_ = false;
            layOutOnce();
            if (!again_)
                break;
        }
        laying_ = false;
    }

private:
    bool laying_ = false;
    bool again_ = false;
};

// The sizes the items of one kind last laid out to, by what they show and their width. A page
// places what lies below such an item by its size before the item completes and lays out: one not
// yet complete takes the size the last one showing the same at the same width had, and what lies
// below it is placed once, not again as it lays out (a size that turns out otherwise is corrected
// then, as before). Main thread only; a few are kept.
class KeptSizes {
public:
    std::optional<QSizeF> find(const QString& content, double width) const;
    void keep(const QString& content, double width, QSizeF size);

private:
    struct Kept {
        QString content;
        double width;
        QSizeF size;
    };
    std::vector<Kept> kept_;
};

// Where a vertical-centre anchor puts an item of height `inner` in one of height `outer`: an odd
// whole height counts half a point more.
double anchoredCentre(double outer, double inner);

} // namespace zv

#include <QQuickItem>

template <class T, class SetUp> T* zv::makeCompletedChild(QQuickItem* parent, SetUp setUp) {
    auto* item = new T;
    static_cast<QQmlParserStatus*>(item)->classBegin();
    item->setParent(parent);
    item->setParentItem(parent);
    setUp(item);
    static_cast<QQmlParserStatus*>(item)->componentComplete();
    return item;
}
