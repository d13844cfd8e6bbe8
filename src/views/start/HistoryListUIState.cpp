#include "views/start/HistoryListUIState.h"

#include <algorithm>

namespace zv {

void HistoryListUIState::toggleMenu(const Row& row) {
    const bool wasOpen = openMenu_ && openMenu_ == row;
    if (openMenu_)
        openMenu_->setMenuOpen(false);
    openMenu_ = wasOpen ? nullptr : row;
    if (openMenu_)
        openMenu_->setMenuOpen(true);
}

void HistoryListUIState::toggleExpanded(const Row& row) {
    const bool wasExpanded = expanded_ && expanded_ == row;
    if (expanded_)
        expanded_->setExpanded(false);
    expanded_ = wasExpanded ? nullptr : row;
    if (expanded_)
        expanded_->setExpanded(true);
}

void HistoryListUIState::closeMenu() {
    if (openMenu_)
        openMenu_->setMenuOpen(false);
    openMenu_ = nullptr;
}

void HistoryListUIState::keepOnly(const std::vector<Row>& shown) {
    auto listed = [&](const Row& row) { return std::find(shown.begin(), shown.end(), row) != shown.end(); };
    if (openMenu_ && !listed(openMenu_))
        closeMenu();
    if (expanded_ && !listed(expanded_)) {
        expanded_->setExpanded(false);
        expanded_ = nullptr;
    }
}

} // namespace zv
