#include "components/MenuPicker.h"

#include <QJSValue>

namespace zv {

namespace detail_MenuPicker {

// QML hands values over as JS values or plain variants; compare the plain ones.
QVariant plain(const QVariant& value) {
    if (value.canConvert<QJSValue>() && value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

} // namespace detail_MenuPicker

void MenuPickerModel::setRows(const QVariantList& rows) {
    rows_ = rows;
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
}

void MenuPickerModel::setSelection(const QVariant& selection) {
    const QVariant plain = detail_MenuPicker::plain(selection);
    if (selection_.isValid() == plain.isValid() && sameValue(selection_, plain) &&
        selection_.metaType() == plain.metaType())
        return;
    selection_ = plain;
    Q_EMIT selectionChanged();
}

QVariantMap MenuPickerModel::row(int index) const {
    if (index < 0 || index >= rows_.size())
        return {};
    return detail_MenuPicker::plain(rows_.at(index)).toMap();
}

MenuPickerModel::Kind MenuPickerModel::kind(int index) const {
    const QVariantMap r = row(index);
    if (r.contains(QStringLiteral("option")))
        return Kind::Option;
    if (r.contains(QStringLiteral("hinweis")))
        return Kind::Hint;
    return Kind::Divider;
}

QString MenuPickerModel::text(int index) const {
    const QVariantMap r = row(index);
    return kind(index) == Kind::Hint ? r.value(QStringLiteral("hinweis")).toString()
                                     : r.value(QStringLiteral("label")).toString();
}

QVariant MenuPickerModel::value(int index) const {
    return kind(index) == Kind::Option ? row(index).value(QStringLiteral("option")) : QVariant();
}

bool MenuPickerModel::sameValue(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return false;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent || a == b;
}

bool MenuPickerModel::isSelected(int index) const {
    return kind(index) == Kind::Option && sameValue(value(index), selection_);
}

QString MenuPickerModel::selectedLabel() const {
    for (int i = 0; i < rows_.size(); ++i)
        if (isSelected(i))
            return text(i);
    return {};
}

QStringList MenuPickerModel::optionLabels() const {
    QStringList labels;
    for (int i = 0; i < rows_.size(); ++i)
        if (kind(i) == Kind::Option)
            labels << text(i);
    return labels;
}

QVariant MenuPickerModel::change(int index) const {
    if (kind(index) != Kind::Option || isSelected(index))
        return {};
    return value(index);
}

} // namespace zv
