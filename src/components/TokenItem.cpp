#include "components/TokenItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/IconButtonItem.h"
#include "components/MaterialItem.h"
#include "components/TextStyle.h"

#include <QCoreApplication>

namespace zv {

namespace detail_TokenItem {

constexpr qreal chipHeight = 30;
constexpr qreal buttonSize = 18;

} // namespace detail_TokenItem

ZVToken::ZVToken(QQuickItem* parent)
    : QQuickItem(parent), removalTooltip_(QCoreApplication::translate("ZVToken", "Entfernen")) {
    setImplicitSize(20, detail_TokenItem::chipHeight);
}

ZVToken::~ZVToken() = default;

void ZVToken::setLabel(const QString& label) {
    if (label_ == label)
        return;
    label_ = label;
    if (labelText_)
        labelText_->setProperty("text", label_);
    if (addButton_)
        addButton_->setProperty("label", label_);
    Q_EMIT labelChanged();
}

void ZVToken::setIsAddChip(bool on) {
    if (isAddChip_ == on)
        return;
    const bool wasRemovable = removable();
    isAddChip_ = on;
    Q_EMIT isAddChipChanged();
    if (wasRemovable != removable())
        Q_EMIT removableChanged();
    makeParts();
    relayout();
}

void ZVToken::setCanRemove(bool on) {
    if (canRemove_ == on)
        return;
    const bool wasRemovable = removable();
    canRemove_ = on;
    Q_EMIT canRemoveChanged();
    if (wasRemovable != removable())
        Q_EMIT removableChanged();
    makeParts();
    relayout();
}

void ZVToken::setRemovalTooltip(const QString& tooltip) {
    if (removalTooltip_ == tooltip)
        return;
    removalTooltip_ = tooltip;
    if (removeButton_)
        removeButton_->setProperty("tooltip", removalTooltip_);
    Q_EMIT removalTooltipChanged();
}

void ZVToken::componentComplete() {
    QQuickItem::componentComplete();
    env_ = ZVEnv::of(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVToken::restyle);
    makeParts();
    relayout();
}

// The parts a chip shows now are made the first time it shows them, and kept.
void ZVToken::makeParts() {
    if (!isComponentComplete())
        return;
    if (isAddChip_ && !addButton_) {
        addButton_ = makeQmlChild(this, QStringLiteral("ZelvanVoice.Components"),
                                  QStringLiteral("ZVTokenAddButton"), {{QStringLiteral("label"), label_}});
        if (addButton_) {
            connect(addButton_, SIGNAL(clicked()), this, SIGNAL(addClicked()));
            connect(addButton_, &QQuickItem::implicitWidthChanged, this, &ZVToken::relayout);
        }
    }
    if (!isAddChip_ && !labelText_) {
        material_ = makeCompletedChild<ZVMaterial>(this, [this](ZVMaterial* material) {
            material->shareEnvironment(env_);
            material->setStyle(ZVMaterial::Control);
            material->setRadius(8);
        });
        connect(material_, &ZVMaterial::marginChanged, this, &ZVToken::relayout);
        labelText_ = makeStyledText(this, ZVTextStyle::label(), env_ && env_->dark(),
                                    {{QStringLiteral("text"), label_}}, true);
        if (labelText_) {
            connect(labelText_, &QQuickItem::implicitWidthChanged, this, &ZVToken::relayout);
            connect(labelText_, &QQuickItem::implicitHeightChanged, this, &ZVToken::relayout);
        }
    }
    if (removable() && !removeButton_) {
        auto* button = makeCompletedChild<ZVGlyphButton>(this, [this](ZVGlyphButton* button) {
            button->shareEnvironment(env_);
            button->setObjectName(QStringLiteral("removeChip"));
            button->setSize(detail_TokenItem::buttonSize);
            button->setGlyphSize(12);
            button->setWashed(false);
            button->setStrongOnHover(true);
            button->setIconName(QStringLiteral("zv-x"));
        });
        button->setTooltip(removalTooltip_);
        connect(button, &ZVGlyphButton::activated, this, &ZVToken::removeClicked);
        removeButton_ = button;
    }
}

void ZVToken::restyle() {
    recolorStyledText(labelText_, ZVTextStyle::label(), env_ && env_->dark());
}

void ZVToken::relayout() {
    using namespace detail_TokenItem;
    if (!isComponentComplete())
        return;
    if (addButton_)
        addButton_->setVisible(isAddChip_);
    if (removeButton_)
        removeButton_->setVisible(removable());
    if (isAddChip_) {
        if (material_)
            material_->setVisible(false);
        if (labelText_)
            labelText_->setVisible(false);
        setImplicitSize(addButton_ ? addButton_->implicitWidth() : 0, chipHeight);
        return;
    }
    if (!labelText_)
        return;
    const qreal labelWidth = labelText_->implicitWidth();
    const qreal faceWidth = 10 + labelWidth + (removable() ? 6 + buttonSize + 6 : 10);
    const qreal margin = material_->margin();
    material_->setVisible(true);
    material_->setPosition(QPointF(-margin, -margin));
    material_->setSize(QSizeF(faceWidth + 2 * margin, chipHeight + 2 * margin));
    labelText_->setVisible(true);
    labelText_->setPosition(QPointF(10, anchoredCentre(chipHeight, labelText_->implicitHeight())));
    if (removeButton_)
        removeButton_->setPosition(QPointF(10 + labelWidth + 6, anchoredCentre(chipHeight, buttonSize)));
    setImplicitSize(faceWidth, chipHeight);
}

} // namespace zv
