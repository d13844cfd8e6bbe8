#pragma once
// What the start of a dictation asks of the live delivery's set-up, and the anchored target it
// hands over.

#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "fields/WebFieldTypes.h"
#include "stream/DictationConfig.h"

#include <memory>
#include <optional>

namespace zv {

class DirectDictationCoordinator;
class FieldAnchor;
class WebFieldWriter;

// The anchored target of a starting dictation: how this dictation reaches the anchored field and
// what the field held when the order was made.
struct AnchorOrder {
    std::shared_ptr<FieldAnchor> anchor;
    bool focused = false;
    std::optional<StartFieldBaseline> baseline;
    AnchorTransport transport = AnchorTransport::paste;
    std::shared_ptr<WebFieldWriter> writer;
    std::optional<WebContext> webContext;
};

// The live delivery's set-up for a starting dictation.
class LiveSetUpSteps {
public:
    virtual ~LiveSetUpSteps() = default;
    // The stream's live fields from the output mode and the run's module.
    virtual void configureStreamMode(DictationConfig& config) = 0;
    // The coordinator of a direct dictation, adopted by the live driver; none without a field layer.
    virtual std::shared_ptr<DirectDictationCoordinator>
    setUpDirectCoordinator(bool commandsRequested, const std::optional<AnchorOrder>& order,
                           std::optional<InsertionTarget> target) = 0;
    // Its peers for a delivery by paste into the start field or the anchored one.
    virtual void configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>& coordinator,
                                       const std::optional<QString>& dictationID,
                                       const std::optional<StartFieldBinding>& startBinding,
                                       const std::shared_ptr<FieldAnchor>& anchor) = 0;
    // Its peers for a delivery through the browser extension into a web anchor.
    virtual void configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>& coordinator,
                                              const std::optional<QString>& dictationID,
                                              const AnchorOrder& order) = 0;
};

} // namespace zv
