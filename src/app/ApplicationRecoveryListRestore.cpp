// The recovery list's restore for a run with nobody at the screen: each recording the list offers
// is handed to the list's own restore once, as the user's click on it would. An item that is
// working, done or failed is left alone; one whose restore could not start now is tried again at
// the list's next change.

#include "app/Application.h"

#include "history/DictationRecoveryStore.h"
#include "history/HistoryStore.h"

#include <QObject>

namespace zv {

void Application::startRecoveryListRestore() {
    if (!restoreRecoveryList_ || !history_)
        return;
    DictationRecoveryStore* list = &history_->recovery();
    auto restoreOffered = [list] {
        QStringList offered;
        for (const DictationRecoveryStore::Item& item : list->items())
            if (!item.completed && !item.working && !item.error && !item.awaitingConnection)
                offered << item.id;
        for (const QString& id : offered)
            list->requestRestore(id);
    };
    // Queued: the list is not changed again from inside its own notice.
    const QMetaObject::Connection connection = QObject::connect(list, &DictationRecoveryStore::itemsChanged,
                                                                list, restoreOffered, Qt::QueuedConnection);
    started(QStringLiteral("recovery list restore"), [connection] { QObject::disconnect(connection); });
}

} // namespace zv
