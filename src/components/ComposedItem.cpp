#include "components/ComposedItem.h"

#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QHash>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <cmath>
#include <vector>

namespace zv {

namespace detail_ComposedItem {

// The compiled documents of one engine, by type; they go with the engine.
QQmlComponent* componentFor(QQmlEngine* engine, const QString& module, const QString& type) {
    static QHash<QQmlEngine*, QHash<QString, QQmlComponent*>> byEngine;
    auto found = byEngine.find(engine);
    if (found == byEngine.end()) {
        found = byEngine.insert(engine, {});
        QObject::connect(engine, &QObject::destroyed, [engine] { byEngine.remove(engine); });
    }
    const QString key = module + QLatin1Char('/') + type;
    QQmlComponent*& component = (*found)[key];
    if (!component) {
        component = new QQmlComponent(engine, engine);
        component->setData(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(),
                           QUrl(QStringLiteral("qrc:/zv/composed/%1.qml").arg(type)));
        if (component->isError())
            qWarning("%s", qPrintable(component->errorString()));
    }
    return component;
}

} // namespace detail_ComposedItem

namespace detail_ComposedItem {

// `direct`: the document sets nothing itself, so the properties are written as they are, which
// costs less than initial properties. `measured`: the implicit size is asked for before the item
// completes (see makeStyledText).
QQuickItem* makeChild(QQuickItem* parent, const QString& module, const QString& type,
                      const QVariantMap& properties, bool direct, bool measured = false) {
    QQmlContext* context = qmlContext(parent);
    QQmlEngine* engine = context ? context->engine() : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent* component = componentFor(engine, module, type);
    auto* item = qobject_cast<QQuickItem*>(component->beginCreate(context));
    if (!item) {
        qWarning("%s", qPrintable(component->errorString()));
        return nullptr;
    }
    item->setParent(parent);
    item->setParentItem(parent);
    // Set as initial properties, they replace the type's own defaults instead of being overwritten
    // by them when it completes.
    if (direct) {
        for (auto it = properties.begin(); it != properties.end(); ++it)
            item->setProperty(it.key().toUtf8().constData(), it.value());
    } else if (!properties.isEmpty()) {
        component->setInitialProperties(item, properties);
    }
    if (measured)
        item->implicitWidth();
    component->completeCreate();
    return item;
}

} // namespace detail_ComposedItem

QQuickItem* makeQmlChild(QQuickItem* parent, const QString& module, const QString& type,
                         const QVariantMap& properties) {
    return detail_ComposedItem::makeChild(parent, module, type, properties, false);
}

namespace detail_ComposedItem {

// What a style sets on a Text item in a scheme, worked out once: controls use a few styles many
// times (main thread only).
const QVariantMap& styleProperties(const ZVTextStyle& style, bool dark) {
    struct Styled {
        ZVTextStyle style;
        bool dark;
        QVariantMap properties;
    };
    static std::vector<Styled> known;
    for (const Styled& styled : known)
        if (styled.dark == dark && styled.style == style)
            return styled.properties;
    if (known.size() > 64)
        known.clear();
    QVariantMap properties;
    const bool fixed = style.lineSpacing() > 0;
    properties.insert(QStringLiteral("textFormat"), int(Qt::PlainText));
    properties.insert(QStringLiteral("font"), style.font());
    // Text.FixedHeight and Text.ProportionalHeight.
    properties.insert(QStringLiteral("lineHeightMode"), fixed ? 1 : 0);
    properties.insert(QStringLiteral("lineHeight"), fixed ? style.textLineHeight() : 1.0);
    properties.insert(
        QStringLiteral("color"),
        ZVPalette::forScheme(dark ? ColorScheme::dark : ColorScheme::light)->color(style.color()));
    known.push_back({style, dark, properties});
    return known.back().properties;
}

} // namespace detail_ComposedItem

QQuickItem* makeStyledText(QQuickItem* parent, const ZVTextStyle& style, bool dark,
                           const QVariantMap& properties, bool measured) {
    QVariantMap all = detail_ComposedItem::styleProperties(style, dark);
    all.insert(properties);
    return detail_ComposedItem::makeChild(parent, QStringLiteral("QtQuick"), QStringLiteral("Text"), all,
                                          true, measured);
}

void recolorStyledText(QQuickItem* text, const ZVTextStyle& style, bool dark) {
    if (text)
        text->setProperty(
            "color",
            ZVPalette::forScheme(dark ? ColorScheme::dark : ColorScheme::light)->color(style.color()));
}

std::optional<QSizeF> KeptSizes::find(const QString& content, double width) const {
    for (const Kept& k : kept_)
        if (k.width == width && k.content == content)
            return k.size;
    return std::nullopt;
}

void KeptSizes::keep(const QString& content, double width, QSizeF size) {
    for (Kept& k : kept_)
        if (k.width == width && k.content == content) {
            k.size = size;
            return;
        }
    if (kept_.size() >= 16)
        kept_.erase(kept_.begin());
    kept_.push_back({content, width, size});
}

double anchoredCentre(double outer, double inner) {
    const auto half = [](double v) { return std::fmod(std::trunc(v), 2.0) != 0 ? (v + 1) / 2 : v / 2; };
    return half(outer) - half(inner);
}

} // namespace zv
