#pragma once
// The logic of the drop-down chooser (ZVMenuPicker) and its list (ZVMenuPopoverList). Rows are
// given from QML as objects: {option: value, label: text} a selectable option,
// {hinweis: text} an explanatory line, {divider: true} an empty gap.
//
// The closed control shows the label of the first option whose value equals the selection (empty
// when none does); the list marks every option with that value. Picking the selected value
// changes nothing.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zv {

class MenuPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectionChanged)
    // Every option's label, in row order (the closed control reserves the widest).
    Q_PROPERTY(QStringList optionLabels READ optionLabels NOTIFY rowsChanged)

public:
    enum class Kind { Option, Hint, Divider };
    Q_ENUM(Kind)

    explicit MenuPickerModel(QObject* parent = nullptr) : QObject(parent) {}

    QVariantList rows() const { return rows_; }
    void setRows(const QVariantList& rows);
    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& selection);
    QString selectedLabel() const;
    QStringList optionLabels() const;

    Q_INVOKABLE zv::MenuPickerModel::Kind kind(int row) const;
    Q_INVOKABLE QString text(int row) const;
    Q_INVOKABLE QVariant value(int row) const;
    Q_INVOKABLE bool isSelected(int row) const;
    // The value to write for a pick of `row`; invalid when it is no option or already selected.
    Q_INVOKABLE QVariant change(int row) const;

    static bool sameValue(const QVariant& a, const QVariant& b);

Q_SIGNALS:
    void rowsChanged();
    void selectionChanged();

private:
    QVariantMap row(int index) const;

    QVariantList rows_;
    QVariant selection_;
};

} // namespace zv
