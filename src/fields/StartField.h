#pragma once
// The field where a dictation started and the page around it (window; for web content the
// page's URL, title and frame), bound at the start and checked again before text is written
// there or the user is brought back to it. Also the focus operations the returning code uses
// and the switch that makes Electron programs expose their interface.

#include "fields/InsertionTarget.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace zv {

struct StartFieldFrame {
    AXElement webArea;
    std::optional<QString> url;
    std::optional<QString> title;
    bool operator==(const StartFieldFrame&) const = default;
};

struct StartFieldPage {
    AXElement window;
    std::optional<AXElement> webArea;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<StartFieldFrame> frame;
    bool checksTab = false;
    bool operator==(const StartFieldPage&) const = default;
};

struct StartFieldBaseline {
    QString value;
    AXRange selection;
    bool operator==(const StartFieldBaseline&) const = default;
};

struct StartFieldBinding {
    AXElement field;
    StartFieldPage page;
    std::optional<StartFieldBaseline> baseline;
};

enum class StartFieldCheck {
    ok,
    appEnded,
    fieldGone,
    windowChanged,
    tabHidden,
    pageChanged,
    secure,
    notText,
    notFrontmost,
    focusElsewhere,
    ownPanel,
    interrupted,
    unreadable
};
QString toRaw(StartFieldCheck check);
std::optional<StartFieldCheck> startFieldCheckFromRaw(const QString& text);

struct StrictCheck {
    StartFieldCheck check = StartFieldCheck::unreadable;
    bool definitive = false;
    bool operator==(const StrictCheck&) const = default;
};

struct WebAreas {
    std::optional<AXElement> top;
    std::optional<AXElement> inner;
};

// Page identity.
std::optional<WebAreas> webAreas(FieldTextAccessor& fx, const AXElement& e); // nothing: unreadable
std::optional<QString> pageURL(FieldTextAccessor& fx, const AXElement& webArea);
std::optional<QString> pageTitle(FieldTextAccessor& fx, const AXElement& e);
bool isElectronApp(FieldTextAccessor& fx, const AXElement& e);
std::optional<StartFieldPage> capturePage(FieldTextAccessor& fx, const AXElement& e);
bool pagesMatch(const StartFieldPage& a, const StartFieldPage& b);
bool sameFrame(const StartFieldPage& a, const StartFieldPage& b);
std::optional<bool> frameStillSame(FieldTextAccessor& fx, const StartFieldPage& page);
std::optional<bool> isTabAttached(FieldTextAccessor& fx, const StartFieldPage& page);
std::optional<bool> isPageFocused(FieldTextAccessor& fx, const StartFieldPage& page);

// Checks.
StartFieldCheck checkStartField(FieldTextAccessor& fx, const AXElement& field, const RunningApplication& app,
                                const StartFieldPage& page);
StrictCheck checkStartFieldStrict(FieldTextAccessor& fx, const AXElement& field,
                                  const RunningApplication& app, const StartFieldPage& page);
StartFieldCheck checkFocus(FieldTextAccessor& fx, const AXElement& field, const RunningApplication& app);
std::optional<StartFieldBinding> captureStartFieldBinding(FieldTextAccessor& fx,
                                                          const InsertionTarget& target);
bool valueShowsInsertion(const QString& baseline, AXRange selection, const QString& current,
                         const QString& inserted);
bool insertionLanded(const QString& baseline, AXRange selection, const QString& current,
                     const QString& inserted);

// Element tests.
std::optional<bool> isSecureField(FieldTextAccessor& fx, const AXElement& e);
std::optional<bool> isWritableField(FieldTextAccessor& fx, const AXElement& e);
std::optional<QString> fieldLabel(FieldTextAccessor& fx, const AXElement& e);

// Focus operations; `stillValid` answers whether the caller still wants the step.
std::optional<bool> isFocusedWindow(FieldTextAccessor& fx, const AXElement& window, std::int64_t pid);
bool raiseWindow(FieldTextAccessor& fx, const AXElement& window, const std::function<bool()>& stillValid);
bool raiseAndFocus(FieldTextAccessor& fx, const AXElement& element, const AXElement& window,
                   const std::function<bool()>& stillValid);
bool makeFrontmost(FieldTextAccessor& fx, const RunningApplication& app);

// Switching on the interface of programs that expose it only on request. The registry of the
// programs switched on lives for the process; a restore switches them all back.
// Jobs it queues hold it weakly: own it through a shared pointer.
class AccessibilityWaker : public std::enable_shared_from_this<AccessibilityWaker> {
public:
    explicit AccessibilityWaker(FieldTextAccessor& fx);
    bool needsWake(const RunningApplication& app) const;
    void request(const RunningApplication& app);
    void wake(const RunningApplication& app);
    void restoreAll();
    bool isWoken(std::int64_t pid) const;

private:
    struct Woken {
        RunningApplication app;
        QString attribute;
    };
    FieldTextAccessor& fx_;
    mutable std::mutex mutex_;
    std::map<std::int64_t, Woken> woken_;
    std::uint64_t generation_ = 0;
};

} // namespace zv
