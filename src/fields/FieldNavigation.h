#pragma once
// Next and previous field: synthesised Tab or Shift-Tab into the front application, watching
// where the focus lands. Tabs over fields that take no text, stops at the first text field,
// and gives up with a precise outcome when it leaves the page, runs in a circle, hits the
// page's boundary, reaches its stroke limit, or when the user interferes. When it gives up after
// moving the focus, it puts the focus back into the last text field it knows. Main thread.

#include "fields/FieldNavigationOutcome.h"
#include "fields/Interruption.h"
#include "fields/StartField.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zv {

// The modifier keys the user physically holds, kept by the key-event tap (which ignores our
// own synthesised events), and how often the tap lost track of them.
class PhysicalModifiers {
public:
    static constexpr std::uint32_t kMask = 0x9e0000;
    static PhysicalModifiers& shared();
    void noteFlags(std::uint32_t flags);
    void noteReset();
    std::uint32_t flags() const;
    std::uint64_t resets() const;

private:
    mutable std::mutex mutex_;
    std::uint32_t flags_ = 0;
    std::uint64_t resets_ = 0;
};

// A key chord the navigation posts, by meaning.
enum class NavigationChord { tab, shiftTab };

// Posts the navigation's chords to the front application.
struct NavigationKeys {
    virtual ~NavigationKeys() = default;
    // False when the chord could not be posted.
    virtual bool postChord(NavigationChord chord) = 0;
};

class FieldNavigation : public QObject {
    Q_OBJECT
public:
    using Outcome = FieldNavigationOutcome;
    struct Result {
        Outcome outcome = Outcome::unreadable;
        int strokes = 0;
        std::optional<bool> restored;
        bool operator==(const Result&) const = default;
    };

    // Nothing without trust, without another application in front, or without a readable
    // focused element and page.
    static std::unique_ptr<FieldNavigation> begin(FieldTextAccessor& fx);

    Task<Result> move(bool forward, std::function<bool()> mayContinue);
    bool isInterrupted() const;

    const AXElement& current() const { return current_; }
    const std::optional<AXElement>& lastText() const { return lastText_; }

    // Posts the chord to the front application; false when it could not (refused while the
    // navigation has no keys).
    bool postKeyChord(NavigationChord chord);
    // The keys this navigation posts with in place of the installed ones.
    void setKeys(std::shared_ptr<NavigationKeys> keys) { keys_ = std::move(keys); }
    // What each new navigation posts its chords with; none: new navigations refuse. Main thread.
    static void installKeys(std::shared_ptr<NavigationKeys> keys);

    FieldNavigation(FieldTextAccessor& fx, RunningApplication app, StartFieldPage page, AXElement origin,
                    bool originIsText);
    ~FieldNavigation() override;

Q_SIGNALS:
    // A lifecycle event of the front application, or the navigation was interrupted.
    void interrupted();

private:
    enum class Step { text, skip, boundary, moved, pageChanged, appEnded, unreadable };
    struct Gate {
        bool pass = false;
        bool withReturn = false;
        Outcome outcome = Outcome::ok;
    };
    void interrupt();
    bool frontIsApp() const;
    bool keyHeld() const;
    Gate gate(const std::function<bool()>& mayContinue);
    Task<Result> finishWithReturn(Outcome outcome, int strokes, std::function<bool()> mayContinue);

    FieldTextAccessor& fx_;
    RunningApplication app_;
    StartFieldPage page_;
    AXElement origin_;
    AXElement current_;
    std::optional<AXElement> lastText_;
    std::vector<AXElement> visited_;
    std::shared_ptr<Interruption> interruption_ = std::make_shared<Interruption>();
    std::shared_ptr<NavigationKeys> keys_;
    std::unique_ptr<LifecycleWatch> lifecycle_;
    QMetaObject::Connection activation_;
    std::uint64_t tapGeneration_ = 0;
};

} // namespace zv
