#pragma once
// Brings the user back to the field where a dictation started (or to an anchored field): checks
// that the field is still there on the same page, brings its application to the front, puts
// the focus back and proves by two checks 50 ms apart that it is there again. Also confirms
// that a text delivered after the return landed, and guards the web page behind the field.
// Main thread only.

#include "fields/AnchorInvalidation.h"
#include "fields/Interruption.h"
#include "fields/OwnPanelFocus.h"
#include "fields/StartField.h"
#include "paste/DeliveryGuard.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zv {

// Whether a start field's web page is still the page under the focus: true; false once it
// changed (and from then on, with a "live_page_changed" line the first time); none when the
// focus could not be read within 100 ms.
class StartPageGuard {
public:
    StartPageGuard(FieldTextAccessor& fx, StartFieldPage page);
    std::optional<bool> operator()() const;

private:
    FieldTextAccessor* fx_;
    StartFieldPage page_;
    std::shared_ptr<bool> seen_ = std::make_shared<bool>(false);
};

class StartFieldReturn : public QObject {
    Q_OBJECT
public:
    enum class Stage { check, activate, lastFocus, establish, gate, baseline };
    static QString toRaw(Stage stage);

    struct Source {
        RunningApplication app;
        AXElement field;
        StartFieldPage page;
        std::optional<StartFieldBaseline> startBaseline;
        bool explicitReturn = false;
        std::shared_ptr<AnchorInvalidation> anchorInvalidation;
        // Whether the caller still wants the return; none: always.
        std::shared_ptr<const DeliveryGuard> stillValid;
    };

    // From an anchored field: the lastFocus stage is skipped.
    static std::unique_ptr<StartFieldReturn> fromAnchor(FieldTextAccessor& fx, RunningApplication app,
                                                        AXElement field, StartFieldPage page,
                                                        std::shared_ptr<AnchorInvalidation> invalidation,
                                                        std::optional<StartFieldBaseline> baseline,
                                                        std::shared_ptr<const DeliveryGuard> stillValid);
    // From the field bound at dictation start; nothing unless the target's paste element is it.
    static std::unique_ptr<StartFieldReturn> fromTarget(FieldTextAccessor& fx, const InsertionTarget& target,
                                                        const StartFieldBinding& binding);
    static std::optional<StartFieldBinding> captureBinding(FieldTextAccessor& fx,
                                                           const InsertionTarget& target);
    // Whether the binding's web page is still the page under the focus; none for native fields.
    static std::optional<StartPageGuard> pageGuard(FieldTextAccessor& fx, const StartFieldBinding& binding);
    // The return's own check, as the guard of a delivery into its field; none without a return.
    static std::shared_ptr<const DeliveryGuard> checkGuard(std::unique_ptr<StartFieldReturn> ret);

    StartFieldReturn(FieldTextAccessor& fx, Source source);
    ~StartFieldReturn() override;

    // Synchronous, blocks at most 0.15 s.
    bool check();
    Task<bool> perform(bool readBaseline);
    // After a delivery into the restored field: whether `prefix` (delivered before the return)
    // sits in the restore value at the start selection (true when blank), and whether `rest`
    // (delivered after it) now sits in the field at the restore selection.
    Task<std::pair<bool, bool>> confirmDelivery(QString prefix, QString rest);

    StartFieldCheck lastCheck() const { return lastCheck_; }
    Stage stage() const { return stage_; }
    const std::optional<StartFieldBaseline>& restoreBaseline() const { return restoreBaseline_; }
    std::shared_ptr<Interruption> interruption() const { return interruption_; }

    // Whether one of this application's own panels has the keyboard (set by the owner; unset:
    // none has).
    void setOwnPanels(std::shared_ptr<const OwnPanelFocus> panels) { ownPanels_ = std::move(panels); }

Q_SIGNALS:
    // For every lifecycle event, and once when lost accessibility trust first interrupts.
    void interrupted();

private:
    void interrupt();
    bool guardFails();
    // The start-field verdict with the anchor latch applied.
    StartFieldCheck verdict(bool withFocus);

    FieldTextAccessor& fx_;
    Source s_;
    StartFieldCheck lastCheck_ = StartFieldCheck::ok;
    Stage stage_ = Stage::check;
    std::optional<StartFieldBaseline> restoreBaseline_;
    std::shared_ptr<Interruption> interruption_ = std::make_shared<Interruption>();
    std::unique_ptr<LifecycleWatch> lifecycle_;
    std::shared_ptr<const OwnPanelFocus> ownPanels_;
};

} // namespace zv
