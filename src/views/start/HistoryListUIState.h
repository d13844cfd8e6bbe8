#pragma once
// The history list's own state: the one row whose menu is open and the one row that is expanded.
// Rows are compared by identity; the flags on the rows follow this state.

#include "history/HistoryRowModel.h"

#include <QSet>
#include <QString>

#include <memory>

namespace zv {

class HistoryListUIState {
public:
    using Row = std::shared_ptr<HistoryRowModel>;

    const Row& openMenuModel() const { return openMenu_; }
    const Row& expandedModel() const { return expanded_; }

    // The open row's button closes its menu; another row's button moves the menu there.
    void toggleMenu(const Row& row);
    void toggleExpanded(const Row& row);
    void closeMenu();
    // The shown rows changed: a menu or expansion of a row that is no longer shown goes.
    void keepOnly(const std::vector<Row>& shown);

private:
    Row openMenu_;
    Row expanded_;
};

} // namespace zv
