#pragma once
// Other applications' user interface, element by element, in the accessibility vocabulary the
// field code is written in: elements with named attributes ("AXRole", "AXValue",
// "AXSelectedTextRange", ...), parameterized attributes ("AXStringForRange", ...), settable
// tests, actions and the platform's error numbers. Every call may be made from any thread and
// blocks its caller for at most the element's messaging time-out; a hung application answers
// kCannotComplete then.
//
// Text markers ("AXSelectedTextMarkerRange", "AXTextMarkerForIndex", ...) and
// "AXTextOperation" exist only in the simulated desktop; the Linux backend answers them as
// unsupported, which every caller already handles.

#include "base/Clock.h"
#include "platform/PlatformChoice.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

// The platform's accessibility error numbers.
namespace ax {
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = -25200;
inline constexpr int kIllegalArgument = -25201;
inline constexpr int kInvalidUIElement = -25202;
inline constexpr int kCannotComplete = -25204;
inline constexpr int kAttributeUnsupported = -25205;
inline constexpr int kActionUnsupported = -25206;
inline constexpr int kNotImplemented = -25208;
inline constexpr int kAPIDisabled = -25211;
inline constexpr int kNoValue = -25212;
inline constexpr int kParameterizedAttributeUnsupported = -25213;

// The time every element gets before the next call goes to it.
inline constexpr Duration kMessagingTimeout = std::chrono::milliseconds(100);
} // namespace ax

// One element of another application's interface. A plain value: two references to the same
// element compare equal. `service` names the owner (an application's connection), `path` the
// element within it; the null element has neither.
struct AXElement {
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty() && path.isEmpty(); }
    bool operator==(const AXElement&) const = default;
};

struct AXRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const AXRange&) const = default;
};
struct AXPoint {
    double x = 0;
    double y = 0;
    bool operator==(const AXPoint&) const = default;
};
struct AXSize {
    double width = 0;
    double height = 0;
    bool operator==(const AXSize&) const = default;
};
struct AXRect {
    AXPoint origin;
    AXSize size;
    bool operator==(const AXRect&) const = default;
};
// A position in a text-marker document (a web page's text), opaque to callers.
struct AXTextMarker {
    QString document;
    std::int64_t index = 0;
    bool operator==(const AXTextMarker&) const = default;
};
struct AXTextMarkerRange {
    AXTextMarker start;
    AXTextMarker end;
    bool operator==(const AXTextMarkerRange&) const = default;
};
struct AXUrl {
    QString text;
    bool operator==(const AXUrl&) const = default;
};

// A value as an attribute answers it. Numbers keep integers and doubles apart.
struct AXValue {
    using Array = std::vector<AXValue>;
    std::variant<std::monostate, QString, std::int64_t, double, bool, AXElement, AXRange, AXPoint, AXSize,
                 AXTextMarker, AXTextMarkerRange, AXUrl, Array, AXRect>
        v;

    AXValue() = default;
    template <class T> AXValue(T value) : v(std::move(value)) {}
    AXValue(const char* text) : v(QString::fromUtf8(text)) {}
    AXValue(int n) : v(std::int64_t(n)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v); }
    template <class T> const T* get() const { return std::get_if<T>(&v); }
    // A number of either kind as an integer (doubles truncated toward zero).
    std::optional<std::int64_t> number() const;
    bool operator==(const AXValue&) const = default;
};

// An answer with its error number; `value` is meaningful only on success.
struct AXResult {
    int error = ax::kSuccess;
    AXValue value;
    bool ok() const { return error == ax::kSuccess; }
    bool operator==(const AXResult&) const = default;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may read other applications' interfaces at all.
    virtual bool isProcessTrusted() const = 0;
    // The element that answers "AXFocusedApplication" and "AXFocusedUIElement" for the desktop.
    virtual AXElement systemWide() = 0;
    // The application element of a process (it may not exist: calls then fail).
    virtual AXElement application(std::int64_t pid) = 0;

    // How long calls to `element` may take before they answer kCannotComplete.
    virtual void setMessagingTimeout(const AXElement& element, Duration timeout) = 0;

    virtual AXResult copyAttribute(const AXElement& element, const QString& attribute) = 0;
    // Several attributes of one element, each answered as copyAttribute answers it, in one exchange
    // with the element's application where the platform can ask them together.
    virtual std::vector<AXResult> copyMultipleAttributes(const AXElement& element,
                                                         const QStringList& attributes) = 0;
    virtual AXResult copyParameterizedAttribute(const AXElement& element, const QString& attribute,
                                                const AXValue& parameter) = 0;
    // value: a bool
    virtual AXResult isAttributeSettable(const AXElement& element, const QString& attribute) = 0;
    // value: an array of strings
    virtual AXResult attributeNames(const AXElement& element) = 0;
    // value: an array of strings (none where the platform offers no parameterized attributes)
    virtual AXResult parameterizedAttributeNames(const AXElement& element) = 0;
    // value: an integer
    virtual AXResult attributeValueCount(const AXElement& element, const QString& attribute) = 0;
    // value: an integer
    virtual AXResult processId(const AXElement& element) = 0;
    virtual int setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) = 0;
    virtual int performAction(const AXElement& element, const QString& action) = 0;

    // From a begin to its end the calling thread reads the tree as one picture: a question asked
    // again is answered as it was the first time, until the end or a change made through this
    // interface. Pairs nest; the outermost end lets go. A platform whose questions cost little
    // may answer each one afresh.
    virtual void beginConsistentRead() = 0;
    virtual void endConsistentRead() = 0;
};

// Real: AT-SPI over the session's accessibility bus (untrusted when there is none).
std::shared_ptr<Accessibility> makeAccessibility(PlatformChoice choice);

} // namespace zv
