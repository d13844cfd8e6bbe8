#pragma once
// ZVToken: a chip for one entry of a short list — its label on the control material with an
// optional remove button — or, with `isAddChip`, a chip that is itself the button to add an entry
// ("+" before the label, ZVTokenAddButton). Laid out by the item itself: lists hold many.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;
class ZVMaterial;

class ZVToken : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    // An add chip reports `addClicked`; a regular chip with `canRemove` shows the remove button,
    // which reports `removeClicked` (an add chip never does).
    Q_PROPERTY(bool isAddChip READ isAddChip WRITE setIsAddChip NOTIFY isAddChipChanged)
    Q_PROPERTY(bool canRemove READ canRemove WRITE setCanRemove NOTIFY canRemoveChanged)
    Q_PROPERTY(
        QString removalTooltip READ removalTooltip WRITE setRemovalTooltip NOTIFY removalTooltipChanged)
    Q_PROPERTY(bool removable READ removable NOTIFY removableChanged)

public:
    explicit ZVToken(QQuickItem* parent = nullptr);
    ~ZVToken() override;

    QString label() const { return label_; }
    void setLabel(const QString& label);
    bool isAddChip() const { return isAddChip_; }
    void setIsAddChip(bool on);
    bool canRemove() const { return canRemove_; }
    void setCanRemove(bool on);
    QString removalTooltip() const { return removalTooltip_; }
    void setRemovalTooltip(const QString& tooltip);
    bool removable() const { return !isAddChip_ && canRemove_; }

    // The parts, for tests: the label's Text item and the remove button (null until made).
    QQuickItem* labelItem() const { return labelText_; }
    QQuickItem* removeButton() const { return removeButton_; }

Q_SIGNALS:
    void labelChanged();
    void isAddChipChanged();
    void canRemoveChanged();
    void removalTooltipChanged();
    void removableChanged();
    void addClicked();
    void removeClicked();

protected:
    void componentComplete() override;

private:
    void makeParts();
    void restyle();
    void relayout();

    QString label_;
    bool isAddChip_ = false;
    bool canRemove_ = false;
    QString removalTooltip_;
    ZVMaterial* material_ = nullptr;
    QQuickItem* labelText_ = nullptr;
    QPointer<QQuickItem> removeButton_;
    QPointer<QQuickItem> addButton_;
    QPointer<ZVEnv> env_;
};

} // namespace zv
