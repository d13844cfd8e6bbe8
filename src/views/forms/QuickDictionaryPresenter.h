#pragma once
// Opens the quick dictionary over whatever is in front, pre-filled with the text selected there,
// and closes it: at once on Esc, the cancel button or a click elsewhere, or 0.9 s after a
// confirmed submit. There is never more than one current panel; a show while the open panel is
// idle only brings it forward.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace zv {

class DictionaryStore;
class QuickDictionaryModel;
class SchwebePanel;

class QuickDictionaryPresenter : public QObject {
    Q_OBJECT
public:
    using SelectionDone = std::function<void(std::optional<QString>)>;
    static constexpr Duration kConfirmationHold = std::chrono::milliseconds(900);
    static constexpr Duration kSelectAllDelay = std::chrono::milliseconds(80);

    QuickDictionaryPresenter(QQmlEngine& engine, DictionaryStore* store);
    ~QuickDictionaryPresenter() override;

    // The text selected in the application in front (none: the field starts empty); may answer
    // later. Unset: no prefill.
    std::function<void(SelectionDone)> readSelection;

    void show();
    // Orders the panel out and tears it down.
    void close();

    // The stored appearance the panel follows; none: the desktop's.
    QPointer<QObject> appearance;

    bool isVisible() const;
    bool isKey() const;
    bool isFinishing() const { return isFinishing_; }
    SchwebePanel* panel() const { return panel_.get(); }
    QuickDictionaryModel* model() const { return model_; }

private:
    void open(const QString& prefill);
    void finish(bool confirmed);
    void cancel();
    void teardown();

    QQmlEngine& engine_;
    QPointer<DictionaryStore> store_;
    std::unique_ptr<SchwebePanel> panel_;
    QPointer<QuickDictionaryModel> model_;
    Cancellable closeWork_;
    Cancellable selectAllWork_;
    bool isFinishing_ = false;
    bool reading_ = false;
    bool wasKey_ = false;
};

} // namespace zv
