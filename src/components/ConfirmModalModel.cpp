#include "components/ConfirmModalModel.h"

#include "stores/ConfirmCenter.h"

namespace zv {

ConfirmModalModel::ConfirmModalModel(ConfirmCenter& center) : center_(center) {
    connect(&center, &ConfirmCenter::requestChanged, this, &ConfirmModalModel::requestChanged);
}

bool ConfirmModalModel::shown() const {
    return center_.request().has_value();
}

QString ConfirmModalModel::requestId() const {
    return shown() ? center_.request()->id.toString(QUuid::WithoutBraces) : QString();
}

QString ConfirmModalModel::title() const {
    return shown() ? center_.request()->title : QString();
}

QString ConfirmModalModel::message() const {
    return shown() ? center_.request()->message : QString();
}

QString ConfirmModalModel::cancelLabel() const {
    return shown() ? center_.request()->cancelLabel : QString();
}

QVariantList ConfirmModalModel::actions() const {
    QVariantList list;
    if (!shown())
        return list;
    for (const ConfirmRequest::Action& action : center_.request()->actions)
        list.append(QVariantMap{
            {QStringLiteral("id"), action.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("label"), action.label},
            {QStringLiteral("destructive"), action.role == ConfirmRequest::Action::Role::destructive}});
    return list;
}

bool ConfirmModalModel::sideBySide() const {
    return shown() && center_.request()->actions.size() == 1;
}

void ConfirmModalModel::choose(const QString& requestId, const QString& actionId) {
    center_.answer(QUuid::fromString(requestId), QUuid::fromString(actionId));
}

void ConfirmModalModel::dismiss(const QString& requestId) {
    center_.dismiss(QUuid::fromString(requestId));
}

} // namespace zv
