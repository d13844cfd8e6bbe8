#include "history/HistoryRowModel.h"

#include "text/InlineMarkupConverter.h"

namespace zv {

namespace detail_HistoryRowModel {
template <class T, class Signal> void assign(HistoryRowModel* self, T& field, const T& value, Signal signal) {
    if (field == value)
        return;
    field = value;
    Q_EMIT(self->*signal)();
}
} // namespace detail_HistoryRowModel

HistoryRowModel::HistoryRowModel(const DictationRecord& record)
    : id_(record.id), createdAt_(record.createdAt), moduleSlug_(record.moduleSlug), record_(record) {}

void HistoryRowModel::setRecord(const DictationRecord& record) {
    detail_HistoryRowModel::assign(this, record_, record, &HistoryRowModel::recordChanged);
}

QString HistoryRowModel::displayText() const {
    if (record_.preferRaw)
        return record_.rawText;
    if (record_.enhancement == EnhancementLevel::full &&
        InlineMarkupConverter::containsMarkup(record_.finalText))
        return InlineMarkupConverter::plainText(record_.finalText);
    return record_.finalText;
}

bool HistoryRowModel::isRefined() const {
    if (record_.enhancement == EnhancementLevel::none)
        return false;
    return record_.rawDiffersFromFinal.value_or(true);
}

void HistoryRowModel::setRetrying(bool v) {
    detail_HistoryRowModel::assign(this, isRetrying_, v, &HistoryRowModel::isRetryingChanged);
}
void HistoryRowModel::setRetryError(const std::optional<QString>& v) {
    detail_HistoryRowModel::assign(this, retryError_, v, &HistoryRowModel::retryErrorChanged);
}
void HistoryRowModel::setShadowPending(bool v) {
    detail_HistoryRowModel::assign(this, isShadowPending_, v, &HistoryRowModel::isShadowPendingChanged);
}
void HistoryRowModel::setShadowError(const std::optional<QString>& v) {
    detail_HistoryRowModel::assign(this, shadowError_, v, &HistoryRowModel::shadowErrorChanged);
}
void HistoryRowModel::setSelected(bool v) {
    detail_HistoryRowModel::assign(this, isSelected_, v, &HistoryRowModel::isSelectedChanged);
}
void HistoryRowModel::setHovered(bool v) {
    detail_HistoryRowModel::assign(this, isHovered_, v, &HistoryRowModel::isHoveredChanged);
}
void HistoryRowModel::setMenuOpen(bool v) {
    detail_HistoryRowModel::assign(this, isMenuOpen_, v, &HistoryRowModel::isMenuOpenChanged);
}
void HistoryRowModel::setExpanded(bool v) {
    detail_HistoryRowModel::assign(this, isExpanded_, v, &HistoryRowModel::isExpandedChanged);
}

} // namespace zv
