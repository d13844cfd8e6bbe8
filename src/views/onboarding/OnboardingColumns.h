#pragma once
// The two-column layout of the first-run pages: the first child in the leading column, the
// second beside it after the gap, both centred vertically on each other or top-aligned with the
// second child level with the first child's headline (its `headlineGuide` property, 0 when it
// has none). Every pass measures the children anew; nothing is animated.

#include "views/onboarding/OnboardingLayout.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class OnboardingColumns : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool centered READ centered WRITE setCentered NOTIFY layoutChanged)
    Q_PROPERTY(double leadingFraction READ leadingFraction WRITE setLeadingFraction NOTIFY layoutChanged)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY layoutChanged)
    Q_PROPERTY(bool alignsPracticeToHeadline READ alignsPracticeToHeadline WRITE setAlignsPracticeToHeadline
                   NOTIFY layoutChanged)
    // The headline guide of the whole layout: the first child's, when top-aligned.
    Q_PROPERTY(double headlineGuide READ headlineGuide NOTIFY headlineGuideChanged)

public:
    explicit OnboardingColumns(QQuickItem* parent = nullptr);
    // Lets go of the children's signals first: the item base class still reparents them while it
    // is torn down, and their changes must not reach this part of the object any more.
    ~OnboardingColumns() override;

    bool centered() const { return shape_.centered; }
    void setCentered(bool on);
    double leadingFraction() const { return shape_.leadingFraction; }
    void setLeadingFraction(double f);
    double gap() const { return shape_.gap; }
    void setGap(double g);
    bool alignsPracticeToHeadline() const { return shape_.alignsPracticeToHeadline; }
    void setAlignsPracticeToHeadline(bool on);
    double headlineGuide() const { return headlineGuide_; }

    // The first child's headline guide: its `headlineGuide` property, else 0.
    static double headlineGuideOf(const QQuickItem* item);

Q_SIGNALS:
    void layoutChanged();
    void headlineGuideChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private Q_SLOTS:
    void relayout();

private:
    void watch(QQuickItem* child);

    OnboardingColumnsShape shape_;
    double headlineGuide_ = 0;
};

} // namespace zv
