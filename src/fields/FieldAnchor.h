#pragma once
// An anchored text field: every dictation goes there, even while another application is in
// front. Made from the focused field of another application, checked before each delivery,
// focused again on demand, and dead for good once a final verdict proves the field gone.
// The controller holds an anchor strongly; closures hold it weakly. Main thread only; the
// accessibility work runs as bounded reads on the ax-snapshot queue.

#include "fields/AnchorInvalidation.h"
#include "fields/InsertionTarget.h"
#include "fields/OwnPanelFocus.h"
#include "fields/StartField.h"
#include "paste/DeliveryGuard.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

namespace zv {

// The browser extension's address of the anchored field.
struct WebFieldAnchor {
    enum class State { ready, switching };
    QUuid connectionID;
    std::uint64_t run = 0;
    std::int64_t tabID = 0;
    std::int64_t frameID = 0;
    QString documentID;
    QString token;
    QString label;
    QString kind; // "input" or "textarea"
    bool singleLine = false;
    State state = State::ready;
    bool safari = false;
    bool operator==(const WebFieldAnchor&) const = default;
};

struct FocusConfirmation {
    enum class Kind { invalid, focused, undetermined };
    Kind kind = Kind::undetermined;
    std::optional<StartFieldCheck> verdict; // set for invalid only
    bool operator==(const FocusConfirmation&) const = default;
};

class FieldAnchor;

// Whether an anchored field still has the focus (latching the anchor's invalidation when it
// lost it); false once the anchor is gone, no longer current or invalidated. Reads on the
// snapshot queue within 150 ms.
class AnchorFocusGuard final : public DeliveryGuard {
public:
    AnchorFocusGuard(std::weak_ptr<FieldAnchor> anchor, FieldTextAccessor& fx);
    bool holds() const override;

private:
    std::weak_ptr<FieldAnchor> anchor_;
    FieldTextAccessor* fx_;
    std::shared_ptr<AnchorInvalidation> latch_;
    std::int64_t pid_ = 0;
    AXElement field_;
    StartFieldPage page_;
};

class FieldAnchor : public std::enable_shared_from_this<FieldAnchor> {
public:
    enum class Refusal { noField, secure, ownSurface, unreadable };
    static QString toRaw(Refusal refusal);

    // Anchors the focused field of the front application other than this one, unless one of this
    // application's own panels has the keyboard.
    static std::variant<std::shared_ptr<FieldAnchor>, Refusal> capture(FieldTextAccessor& fx,
                                                                       const OwnPanelFocus& ownPanels);
    // The two optional parts trimmed, each cut to 32 characters, empty ones dropped, joined by " · ".
    static QString labelParts(const std::optional<QString>& first, const std::optional<QString>& second);
    static bool isSameField(const FieldAnchor& a, const FieldAnchor& b);

    FieldAnchor(FieldTextAccessor& fx, RunningApplication app, AXElement field, StartFieldPage page,
                bool axSingleLine, QString axLabel, std::optional<QString> host);

    QString label() const;
    StartFieldCheck check();
    std::optional<FocusConfirmation> confirmFocus();
    std::shared_ptr<FieldAnchor> retarget(const AXElement& element) const;
    InsertionTarget insertionTarget() const;
    std::shared_ptr<const AnchorFocusGuard> focusGuard();

    const RunningApplication& app() const { return app_; }
    const AXElement& field() const { return field_; }
    const StartFieldPage& page() const { return page_; }
    bool axSingleLine() const { return axSingleLine_; }
    const QString& axLabel() const { return axLabel_; }
    const std::optional<QString>& host() const { return host_; }
    std::shared_ptr<AnchorInvalidation> invalidation() const { return invalidation_; }

    std::optional<WebFieldAnchor> web;
    bool axCurrent = true;

private:
    FieldTextAccessor& fx_;
    const RunningApplication app_;
    const AXElement field_;
    const StartFieldPage page_;
    const bool axSingleLine_;
    const QString axLabel_;
    const std::optional<QString> host_;
    const std::shared_ptr<AnchorInvalidation> invalidation_ = std::make_shared<AnchorInvalidation>();
};

} // namespace zv
