#include "views/textmodules/ChoiceFieldFormModel.h"

#include "views/textmodules/TextModuleSourceScan.h"

namespace zv {

ChoiceFieldFormModel::ChoiceFieldFormModel(bool editing, QStringList options, std::optional<int> preset,
                                           QObject* parent)
    : QObject(parent), editing_(editing), options_(std::move(options)), preset_(preset) {}

QString ChoiceFieldFormModel::title() const {
    return editing_ ? tr("Auswahl bearbeiten") : tr("Auswahl einfügen");
}

QString ChoiceFieldFormModel::confirmLabel() const {
    return editing_ ? tr("Übernehmen") : tr("Einfügen");
}

std::optional<QString> ChoiceFieldFormModel::token() const {
    return buildChoiceToken(options_, preset_);
}

bool ChoiceFieldFormModel::canConfirm() const {
    return token().has_value();
}

void ChoiceFieldFormModel::setOption(int index, const QString& text) {
    if (index < 0 || index >= options_.size() || options_.at(index) == text)
        return;
    options_[index] = text;
    Q_EMIT changed();
}

void ChoiceFieldFormModel::addOption() {
    if (!canAddOption())
        return;
    options_.append(QString());
    Q_EMIT changed();
}

void ChoiceFieldFormModel::togglePreset(int index) {
    if (preset_ == index)
        preset_.reset();
    else
        preset_ = index;
    Q_EMIT changed();
}

void ChoiceFieldFormModel::confirm() {
    if (const auto built = token())
        Q_EMIT confirmed(*built);
}

void ChoiceFieldFormModel::cancel() {
    Q_EMIT cancelled();
}

} // namespace zv
