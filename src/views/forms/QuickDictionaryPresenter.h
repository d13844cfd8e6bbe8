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
class ScreenSource;
class QuickDictionaryModel;
class SchwebePanel;

// The text selected in the application in front.
class FrontSelection {
public:
    // Gets the text; none: nothing selected, or nothing that may be taken over.
    using Done = std::function<void(std::optional<QString>)>;
    virtual ~FrontSelection() = default;
    // Reads the selection; `done` runs once on the main thread, possibly later.
    virtual void read(Done done) = 0;
};

class QuickDictionaryPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kConfirmationHold = std::chrono::milliseconds(900);
    static constexpr Duration kSelectAllDelay = std::chrono::milliseconds(80);

    // `screens` outlives the presenter.
    QuickDictionaryPresenter(QQmlEngine& engine, const ScreenSource& screens, DictionaryStore* store);
    ~QuickDictionaryPresenter() override;

    // Where the field's prefill comes from; unset: no prefill. It outlives this presenter or is
    // unset before it goes.
    void setSelection(FrontSelection* selection) { selection_ = selection; }

    void show();
    // Orders the panel out and tears it down.
    void close();

    // The stored appearance the panel follows; none: the desktop's.
    QPointer<QObject> appearance;

    bool isVisible() const;
    bool isFinishing() const { return isFinishing_; }
    SchwebePanel* panel() const { return panel_.get(); }
    QuickDictionaryModel* model() const { return model_; }

private:
    FrontSelection* selection_ = nullptr;
    void open(const QString& prefill);
    void finish(bool confirmed);
    void cancel();
    void teardown();

    QQmlEngine& engine_;
    const ScreenSource& screens_;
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
