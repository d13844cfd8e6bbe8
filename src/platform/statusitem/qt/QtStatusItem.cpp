#include "platform/statusitem/qt/QtStatusItem.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>

namespace zv {

namespace detail_QtStatusItem {

void fill(QMenu& menu, const MenuModel& model, StatusItem& item) {
    for (const MenuEntry& entry : model) {
        if (entry.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (!entry.submenu.empty()) {
            auto* sub = new QMenu(QtStatusItem::menuText(entry.title), &menu);
            fill(*sub, entry.submenu, item);
            action = menu.addMenu(sub);
        } else {
            action = menu.addAction(QtStatusItem::menuText(entry.title));
        }
        action->setEnabled(entry.enabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!entry.action.isEmpty()) {
            QObject::connect(action, &QAction::triggered, &menu,
                             [item = &item, name = entry.action, object = entry.represented] {
                                 Q_EMIT item->triggered(name, object);
                             });
        }
    }
}

} // namespace detail_QtStatusItem

QtStatusItem::QtStatusItem() = default;

QString QtStatusItem::menuText(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QtStatusItem::~QtStatusItem() {
    tray_.reset();
    menu_.reset();
}

bool QtStatusItem::create() {
    if (created_)
        return hasButton();
    created_ = true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    menu_ = std::make_unique<QMenu>();
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(menu_.get());
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] {
        rebuild();
        Q_EMIT menuWillOpen();
    });
    QObject::connect(menu_.get(), &QMenu::aboutToHide, menu_.get(), [this] {
        Q_EMIT menuDidEndTracking();
        Q_EMIT menuDidClose();
    });
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             performClick();
                     });
    return hasButton();
}

bool QtStatusItem::hasButton() const {
    return tray_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtStatusItem::setIcon(const QString& path, int width, int height) {
    if (!tray_)
        return;
    QIcon icon(path);
    if (icon.isNull()) {
        QPixmap empty(width, height);
        empty.fill(Qt::transparent);
        icon = QIcon(empty);
    }
    icon.setIsMask(true);
    tray_->setIcon(icon);
}

void QtStatusItem::setVisible(bool visible) {
    visible_ = visible;
    if (tray_)
        tray_->setVisible(visible);
}

bool QtStatusItem::isVisible() const {
    return tray_ ? tray_->isVisible() : visible_;
}

void QtStatusItem::setMenuSource(const MenuSource* source) {
    source_ = source;
}

void QtStatusItem::performClick() {
    if (!menu_ || !hasButton())
        return;
    const QRect area = tray_->geometry();
    menu_->popup(area.isValid() ? area.bottomLeft() : QCursor::pos());
}

void QtStatusItem::cancelTracking() {
    if (menu_)
        menu_->hide();
}

std::vector<bool> QtStatusItem::ownPopUpMenuWindowsOnScreen() const {
    std::vector<bool> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        windows.push_back(menu->windowHandle() && menu->windowHandle()->isExposed());
    }
    return windows;
}

void QtStatusItem::rebuild() {
    for (QMenu* sub : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu_->clear();
    if (source_)
        detail_QtStatusItem::fill(*menu_, source_->menu(), *this);
}

} // namespace zv
