#pragma once
// The simulated desktop: applications with pids and bundle ids, windows, element trees, text
// fields with UTF-16 values and selections, secure fields, web areas with text markers, a
// front application, the user's key and mouse counters and scripted delays and failures. It
// answers as the accessibility, workspace, input-state and process facilities at once, so the
// four always agree. Thread-safe; calls to a slow application wait on the scheduler's virtual
// time.
//
//   sim::SimDesktop d;
//   auto app = d.addApplication(100, "org.example.Mail");
//   auto win = d.addWindow(100, "Inbox");
//   auto field = d.addTextField(win, "Hello", "AXTextField");
//   d.focus(field);                       // front application 100, focused element `field`
//   d.setSelection(field, 5, 0);
//   d.setLatency(100, 150ms);             // every call to it now times out
//   d.setError(field, "AXRole", ax::kCannotComplete);

#include "platform/accessibility/Accessibility.h"
#include "platform/inputstate/InputState.h"
#include "platform/process/ProcessTable.h"
#include "platform/workspace/Workspace.h"

#include <functional>
#include <map>
#include <mutex>

namespace zv::sim {

class SimDesktop final : public Workspace, public Accessibility, public InputState, public ProcessTable {
    Q_OBJECT
public:
    using Id = std::uint64_t; // 0 is no element
    using ParameterizedFn = std::function<AXResult(const AXValue&)>;

    explicit SimDesktop(std::int64_t ownPid = 1);
    ~SimDesktop() override;

    // --- building the desktop ---
    // The application and its element (role "AXApplication").
    Id addApplication(std::int64_t pid, const QString& bundleId, const QString& name = {});
    Id addWindow(std::int64_t pid, const QString& title = {});
    Id addElement(Id parent, const QString& role, const QString& subrole = {});
    // A text field with a settable value and the caret at its end.
    Id addTextField(Id parent, const QString& value = {},
                    const QString& role = QStringLiteral("AXTextField"));
    // A web area with "AXURL" and "AXTitle"; `markers` makes it answer text markers over its value.
    Id addWebArea(Id parent, const QString& url, const QString& title = {});
    void setApplicationInfo(std::int64_t pid, const std::function<void(RunningApplication&)>& edit);

    AXElement element(Id id) const;
    Id idOf(const AXElement& element) const;
    Id applicationElement(std::int64_t pid) const;

    // --- attributes ---
    void set(Id id, const QString& attribute, AXValue value);
    void unset(Id id, const QString& attribute);
    std::optional<AXValue> get(Id id, const QString& attribute) const;
    // The attribute answers `error` (until cleared with kSuccess).
    void setError(Id id, const QString& attribute, int error);
    void setSettable(Id id, const QString& attribute, bool settable);
    void setSettableError(Id id, const QString& attribute, int error);
    void setParameterized(Id id, const QString& attribute, ParameterizedFn fn);
    void setParameterizedError(Id id, const QString& attribute, int error);
    // Writes of `attribute` answer `error` and change nothing.
    void setWriteError(Id id, const QString& attribute, int error);
    // The element disappears: every call on it answers kInvalidUIElement.
    void destroy(Id id);

    // Text fields: value, selection (UTF-16 units), text markers over the value, and indexes
    // that skip line breaks as some applications count them.
    void setValue(Id id, const QString& value);
    QString value(Id id) const;
    void setSelection(Id id, std::int64_t location, std::int64_t length);
    std::optional<AXRange> selection(Id id) const;
    void setMarkers(Id id, bool on);
    void setSkipsLineBreaks(Id id, bool on);

    // --- focus and applications ---
    // Brings the element's application to the front and gives the element the focus.
    void focus(Id id);
    // The application's own focused element, without touching the front.
    void setFocusedElement(std::int64_t pid, Id id);
    // What the desktop-wide "AXFocusedUIElement" answers, when it disagrees with the front
    // application (0 returns to agreement).
    void setSystemFocus(Id id);
    void setFrontmost(std::optional<std::int64_t> pid);
    std::optional<std::int64_t> frontmostPid() const;
    // The user switches to another desktop.
    void switchSpace() { Q_EMIT activeSpaceDidChange(); }
    // Virtual desktops, numbered from 0: the one the user sees (a change is announced), and the
    // desktop a window of this program (by its window-system id) is shown on (none: on every
    // desktop). A window the desktop was not told of has no answer.
    void setCurrentDesktop(int desktop);
    int currentDesktop() const;
    void placeWindow(std::uint64_t window, std::optional<int> desktop);
    void terminate(std::int64_t pid);
    void setTrusted(bool trusted);
    // Every call to the application's elements takes this long (virtual time); at or beyond an
    // element's messaging time-out it answers kCannotComplete after the time-out.
    void setLatency(std::int64_t pid, Duration latency);
    // Every read of `attribute` takes this long more (virtual time), with the same time-out;
    // zero ends it.
    void setReadLatency(const QString& attribute, Duration latency);
    // Activation requests are refused, or take effect after `delay` on the main queue.
    void setActivationRefused(bool refused);
    void setActivationDelay(Duration delay);
    int activationRequests() const;

    // --- the user's input ---
    void pressKey(int count = 1);
    void click(int count = 1);
    void setModifiers(std::uint32_t flags);
    void setSecureInput(bool on);

    // --- what callers did ---
    // Accessibility calls made so far, as "<operation> <attribute>" (e.g. "get AXRole").
    QStringList calls() const;
    void clearCalls();
    std::optional<Duration> messagingTimeout(Id id) const;
    QStringList actions(Id id) const;

    // Accessibility
    bool isProcessTrusted() const override;
    AXElement systemWide() override;
    AXElement application(std::int64_t pid) override;
    void setMessagingTimeout(const AXElement& element, Duration timeout) override;
    AXResult copyAttribute(const AXElement& element, const QString& attribute) override;
    // Noted as one "get" per attribute; the application's latency is waited out once.
    std::vector<AXResult> copyMultipleAttributes(const AXElement& element,
                                                 const QStringList& attributes) override;
    AXResult copyParameterizedAttribute(const AXElement& element, const QString& attribute,
                                        const AXValue& parameter) override;
    AXResult isAttributeSettable(const AXElement& element, const QString& attribute) override;
    AXResult attributeNames(const AXElement& element) override;
    AXResult parameterizedAttributeNames(const AXElement& element) override;
    AXResult attributeValueCount(const AXElement& element, const QString& attribute) override;
    AXResult processId(const AXElement& element) override;
    int setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) override;
    int performAction(const AXElement& element, const QString& action) override;
    // Its questions cost nothing: each is answered afresh.
    void beginConsistentRead() override {}
    void endConsistentRead() override {}

    // Workspace
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(std::int64_t pid) override;
    std::vector<RunningApplication> runningApplications() override;
    bool isTerminated(const RunningApplication& app) override;
    bool activate(const RunningApplication& app) override;
    std::int64_t ownPid() const override;
    std::optional<bool> isOnActiveDesktop(std::uint64_t window) override;
    const BrowserTable& browsers() const override { return BrowserTable::simulatedDesktop(); }

    // InputState
    std::uint64_t keyDownCount() override;
    std::uint32_t mouseDownCount() override;
    std::uint32_t modifierFlags() override;
    bool isSecureEventInputEnabled() override;

    // ProcessTable
    bool isRunning(std::int64_t pid) override;
    std::optional<QString> executablePath(std::int64_t pid) override;
    std::optional<std::uint64_t> startTime(std::int64_t pid) override;

private:
    struct Node;
    struct App;
    Node* nodeLocked(Id id);
    const Node* nodeLocked(Id id) const;
    Node* nodeLocked(const AXElement& element);
    Id addNodeLocked(std::int64_t pid, Id parent, const QString& role);
    // Waits out the application's latency; false when the call times out.
    bool delayFor(const AXElement& element, const QString& attribute = {});
    void note(const QString& call);
    AXResult readLocked(Node& node, const QString& attribute);
    AXResult parameterizedLocked(Node& node, const QString& attribute, const AXValue& parameter);
    AXResult systemReadLocked(const QString& attribute);
    Id windowOfLocked(const Node& node) const;
    void focusLocked(Id id);

    mutable std::mutex mutex_;
    std::map<Id, std::unique_ptr<Node>> nodes_;
    std::map<std::int64_t, App> apps_;
    Id nextId_ = 1;
    std::int64_t ownPid_;
    std::optional<std::int64_t> frontmost_;
    Id systemFocus_ = 0;
    bool trusted_ = true;
    bool activationRefused_ = false;
    Duration activationDelay_{0};
    std::map<QString, Duration> readLatency_;
    int activationRequests_ = 0;
    std::uint64_t keys_ = 0;
    std::uint32_t clicks_ = 0;
    std::uint32_t modifiers_ = 0;
    bool secureInput_ = false;
    std::uint64_t nextStart_ = 1000;
    QStringList calls_;
    int currentDesktop_ = 0;
    std::map<std::uint64_t, std::optional<int>> windowDesktops_;
};

} // namespace zv::sim
