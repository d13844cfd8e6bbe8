#pragma once
// What a voice edit command may do with the focused field of another application: classified once
// per dictation, re-checked before every write, so that an edit never lands in another field than
// the one that was looked at. Marker edits run inside a short session that allows at most one step
// that may change the text, and whose result tells "nothing changed" apart from "may have changed".
//
// Main thread only.

#include "base/Clock.h"
#include "fields/FieldTypes.h"
#include "platform/accessibility/Accessibility.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace zv {

class FieldTextAccessor;

struct FieldCapability {
    // A rich web editor reachable only through text markers, with the caret and document length
    // at classification time.
    struct MarkerEditor {
        MarkerOffset caret;
        MarkerOffset documentLength;
        bool operator==(const MarkerEditor&) const = default;
    };
    // Value and selection range are readable.
    struct Classic {
        bool operator==(const Classic&) const = default;
    };
    // Commands must not act.
    struct None {
        bool operator==(const None&) const = default;
    };
    // A web field whose text interface is not readable yet (its application was asked to wake).
    struct Undetermined {
        bool operator==(const Undetermined&) const = default;
    };
    using FieldClass = std::variant<MarkerEditor, Classic, None, Undetermined>;

    enum class Secure { secure, notSecure, unknown };

    FieldClass fieldClass = None{};
    std::optional<AXElement> element; // after web-area resolution
    std::optional<std::int64_t> pid;
    bool secureBlocked = false;
    bool operator==(const FieldCapability&) const = default;

    bool isMarkerEditor() const { return std::holds_alternative<MarkerEditor>(fieldClass); }
    bool isNoneOrUndetermined() const {
        return std::holds_alternative<None>(fieldClass) || std::holds_alternative<Undetermined>(fieldClass);
    }

    static FieldCapability classify(FieldTextAccessor& fields);
    // The classified field is still the focused field of the front application and not secure.
    bool isStillCurrent(FieldTextAccessor& fields) const;

    static bool isWebAreaRole(FieldTextAccessor& fields, const AXElement& element);
    // Role or subrole "AXSecureTextField"; a read that fails otherwise than "no value" or
    // "unsupported" leaves it unknown.
    static Secure secureTest(FieldTextAccessor& fields, const AXElement& element);
};

struct FieldEditTarget {
    AXElement element;
    // What the field was classified as, read again before each step (no field layer: always).
    FieldCapability capability;
    FieldTextAccessor* fields = nullptr;
    bool stillCurrent() const { return !fields || capability.isStillCurrent(*fields); }
};

struct FieldEditResult {
    // Ended before anything that could change the text was sent, or the write was undone.
    struct RefusedUnchanged {
        QString stage;
        bool operator==(const RefusedUnchanged&) const = default;
    };
    // A change was sent and could not be confirmed.
    struct FailedPossiblyChanged {
        QString stage;
        bool operator==(const FailedPossiblyChanged&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    std::variant<RefusedUnchanged, FailedPossiblyChanged, Done> value =
        RefusedUnchanged{QStringLiteral("session_untouched")};
    bool operator==(const FieldEditResult&) const = default;
};

struct FieldEditSession {
    static constexpr std::chrono::milliseconds kLifetime{1500};

    FieldEditTarget target;
    Duration deadline{0};            // uptime
    std::int64_t documentLength = 0; // when the session opened
    FieldEditResult result;
    bool terminalReached = false;

    // The checks before a step named `step` sends something: the deadline, then the re-check. On
    // failure the result says which and the step must not run.
    bool mayProceed(const QString& step);
};

} // namespace zv
