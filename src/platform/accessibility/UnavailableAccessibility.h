#pragma once

#include "platform/accessibility/Accessibility.h"

namespace zv {

// No accessibility service: the process is not trusted and every call is refused as the
// platform refuses an untrusted caller.
class UnavailableAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override { return false; }
    AXElement systemWide() override { return {QStringLiteral("none"), QStringLiteral("/system")}; }
    AXElement application(std::int64_t pid) override {
        return {QStringLiteral("none"), QString::number(pid)};
    }
    void setMessagingTimeout(const AXElement&, Duration) override {}
    AXResult copyAttribute(const AXElement&, const QString&) override { return {ax::kAPIDisabled, {}}; }
    std::vector<AXResult> copyMultipleAttributes(const AXElement&, const QStringList& attributes) override {
        return std::vector<AXResult>(std::size_t(attributes.size()), AXResult{ax::kAPIDisabled, {}});
    }
    AXResult copyParameterizedAttribute(const AXElement&, const QString&, const AXValue&) override {
        return {ax::kAPIDisabled, {}};
    }
    AXResult isAttributeSettable(const AXElement&, const QString&) override { return {ax::kAPIDisabled, {}}; }
    AXResult attributeNames(const AXElement&) override { return {ax::kAPIDisabled, {}}; }
    AXResult parameterizedAttributeNames(const AXElement&) override {
        return {ax::kAttributeUnsupported, {}};
    }
    AXResult attributeValueCount(const AXElement&, const QString&) override { return {ax::kAPIDisabled, {}}; }
    AXResult processId(const AXElement&) override { return {ax::kAPIDisabled, {}}; }
    int setAttribute(const AXElement&, const QString&, const AXValue&) override { return ax::kAPIDisabled; }
    int performAction(const AXElement&, const QString&) override { return ax::kAPIDisabled; }
    void beginConsistentRead() override {}
    void endConsistentRead() override {}
};

} // namespace zv
