#pragma once
// Accessibility over AT-SPI 2: the session bus names the accessibility bus, whose registry lists
// the applications; elements are (bus name, object path) pairs. Each call is one or a few
// blocking D-Bus calls bounded by the messaging time-out, so it may be made from any thread.
// Roles and states are translated into the accessibility vocabulary the field code speaks
// (a password text is "AXSecureTextField", a web document "AXWebArea"); text offsets are
// converted to UTF-16 units. A password field's text is never read or written.

#include "platform/accessibility/Accessibility.h"

#include <QDBusConnection>

#include <mutex>

namespace zv {

class AtspiAccessibility final : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isProcessTrusted() const override;
    AXElement systemWide() override;
    AXElement application(std::int64_t pid) override;
    void setMessagingTimeout(const AXElement& element, Duration timeout) override;
    AXResult copyAttribute(const AXElement& element, const QString& attribute) override;
    // The role, subrole, value, length and selection of a field are asked in one round trip.
    std::vector<AXResult> copyMultipleAttributes(const AXElement& element,
                                                 const QStringList& attributes) override;
    AXResult copyParameterizedAttribute(const AXElement& element, const QString& attribute,
                                        const AXValue& parameter) override;
    AXResult isAttributeSettable(const AXElement& element, const QString& attribute) override;
    AXResult attributeNames(const AXElement& element) override;
    // AT-SPI names no parameterized attributes, so no field offers the text operation.
    AXResult parameterizedAttributeNames(const AXElement&) override {
        return {ax::kAttributeUnsupported, {}};
    }
    AXResult attributeValueCount(const AXElement& element, const QString& attribute) override;
    AXResult processId(const AXElement& element) override;
    int setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) override;
    int performAction(const AXElement& element, const QString& action) override;
    void beginConsistentRead() override;
    void endConsistentRead() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv
