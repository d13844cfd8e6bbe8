#pragma once
// The observable list of recordings that can still be turned into text. The history store owns the
// one instance; the dictation pipeline fills it and follows its signals. It holds no files
// and starts no work; `generation` tells long-running work elsewhere that the list was reset.

#include "history/AudioFileStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class DictationRecoveryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isClearing READ isClearing WRITE setClearing NOTIFY isClearingChanged)
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
    Q_PROPERTY(bool dictationIdle READ dictationIdle WRITE setDictationIdle NOTIFY dictationIdleChanged)

public:
    struct Item {
        QString id;
        AudioFileStore::RecoveryCandidate candidate;
        QString text;
        bool completed = false;
        bool working = false;
        std::optional<QString> error;
        std::optional<QString> audioURL;
        bool awaitingConnection = false;
        bool operator==(const Item&) const = default;
    };

    DictationRecoveryStore();

    const std::vector<Item>& items() const { return items_; }
    const std::optional<QString>& selectedID() const { return selectedID_; }
    const QString& generation() const { return generation_; }
    bool isClearing() const { return isClearing_; }
    void setClearing(bool clearing);
    void setSelectedID(const std::optional<QString>& id);
    bool online() const { return online_; }
    void setOnline(bool online);
    bool dictationIdle() const { return dictationIdle_; }
    void setDictationIdle(bool idle);
    // The first item with the id, or null.
    const Item* item(const QString& id) const;

    // The user (or the unattended restore) asks for the item's recording to be transcribed again.
    void requestRestore(const QString& id) { Q_EMIT restoreRequested(id); }
    // Appends an item unless its id is listed; the list stays newest first.
    void add(const AudioFileStore::RecoveryCandidate& candidate, const QString& id, const QString& text,
             bool working);
    void remove(const QString& id, bool notify);
    void removeAll();
    // A fresh generation; no item keeps working.
    void invalidateWork();
    // Changes the first item with the id in place. Whenever an item stops working, `released` is
    // emitted once, after the change is visible.
    void update(const QString& id, const std::function<void(Item&)>& mutation);
    void markStarted(const QString& id);
    void markWorking(const QString& id) { setWorking(id, true); }
    void clearWorking(const QString& id) { setWorking(id, false); }
    void setWorking(const QString& id, bool working);
    void stopWorking(const QString& id, bool awaitingConnection);
    void setAwaitingConnection(const QString& id, bool value);
    void markAwaitingConnection(const QString& id) { setAwaitingConnection(id, true); }
    void clearAwaitingConnection(const QString& id) { setAwaitingConnection(id, false); }
    void markCompleted(const QString& id, const QString& text);
    void markNoTextRecognized(const QString& id);
    void markDeleteFailed(const QString& id);
    // Forgets the separate audio copies of completed items whose file names were removed.
    void reconcile(const QStringList& removedFileNames);

Q_SIGNALS:
    void restoreRequested(const QString& id);
    // An item is removed with notice (before it goes).
    void removed(const QString& id);
    // An item stopped working, or one was removed.
    void released();
    void itemsChanged();
    void selectedIDChanged();
    void generationChanged();
    void isClearingChanged();
    void onlineChanged();
    void dictationIdleChanged();

private:
    std::vector<Item> items_;
    std::optional<QString> selectedID_;
    QString generation_;
    bool isClearing_ = false;
    bool online_ = true;
    bool dictationIdle_ = true;
};

} // namespace zv
