#include "fields/StartField.h"

#include <array>

namespace zv::detail_StartField {

inline const std::array<const char*, 13> kCheckTexts = {
    "ok",       "app_ended",     "field_gone",      "window_changed", "tab_hidden",  "page_changed", "secure",
    "not_text", "not_frontmost", "focus_elsewhere", "own_panel",      "interrupted", "unreadable"};

inline constexpr qsizetype kBaselineLimit = 200000;

inline QString normalised(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s;
}
inline QString trailingTrimmed(QString s) {
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
    return s;
}

inline bool isWindowRole(const std::optional<QString>& role) {
    return role == QLatin1String("AXWindow");
}

} // namespace zv::detail_StartField

namespace zv {

QString toRaw(StartFieldCheck check) {
    return QString::fromLatin1(detail_StartField::kCheckTexts[std::size_t(check)]);
}
std::optional<StartFieldCheck> startFieldCheckFromRaw(const QString& text) {
    for (std::size_t i = 0; i < detail_StartField::kCheckTexts.size(); ++i)
        if (text == QLatin1String(detail_StartField::kCheckTexts[i]))
            return StartFieldCheck(i);
    return std::nullopt;
}

std::optional<WebAreas> webAreas(FieldTextAccessor& fx, const AXElement& start) {
    WebAreas out;
    AXElement current = start;
    for (int i = 0; i < 60; ++i) {
        if (!FieldTextAccessor::readPermitted())
            return std::nullopt;
        // The role and the parent in one exchange: the parent is the next step unless this is the
        // window.
        const std::vector<AXResult> both =
            fx.attributesWithError(current, {QStringLiteral("AXRole"), QStringLiteral("AXParent")});
        const AXResult& role = both[0];
        const QString* r = role.value.get<QString>();
        if (!role.ok() || !r)
            return std::nullopt;
        if (*r == QLatin1String("AXWebArea")) {
            out.top = current;
            if (!out.inner)
                out.inner = current;
        } else if (*r == QLatin1String("AXWindow")) {
            if (out.inner && out.top && *out.inner == *out.top)
                out.inner.reset();
            return out;
        }
        const AXResult& parent = both[1];
        if (!parent.ok() || !parent.value.get<AXElement>())
            return std::nullopt;
        current = fx.adopt(*parent.value.get<AXElement>());
    }
    return std::nullopt;
}

std::optional<QString> pageURL(FieldTextAccessor& fx, const AXElement& webArea) {
    auto v = fx.attribute(webArea, QStringLiteral("AXURL"));
    if (!v)
        return std::nullopt;
    if (const AXUrl* u = v->get<AXUrl>())
        return u->text;
    if (const QString* s = v->get<QString>())
        return *s;
    return std::nullopt;
}

std::optional<QString> pageTitle(FieldTextAccessor& fx, const AXElement& e) {
    for (const char* name : {"AXTitle", "AXDescription"}) {
        auto s = fx.stringAttribute(e, QString::fromLatin1(name));
        if (s && !s->isEmpty())
            return s;
    }
    return std::nullopt;
}

bool isElectronApp(FieldTextAccessor& fx, const AXElement& e) {
    auto pid = fx.pid(e);
    if (!pid)
        return false;
    auto app = fx.workspace().runningApplication(*pid);
    return app && app->electron;
}

std::optional<StartFieldPage> capturePage(FieldTextAccessor& fx, const AXElement& e) {
    // The window, the web areas on the way to it and their addresses as one picture of the page.
    const FieldTextAccessor::ConsistentRead picture(fx);
    AXResult w = fx.attributeWithError(e, QStringLiteral("AXWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return std::nullopt;
    const AXElement window = fx.adopt(*w.value.get<AXElement>());
    auto areas = webAreas(fx, e);
    if (!areas)
        return std::nullopt;
    StartFieldPage page;
    page.window = window;
    if (!areas->top)
        return page;
    page.webArea = areas->top;
    page.url = pageURL(fx, *areas->top);
    if (!page.url)
        return std::nullopt;
    page.title = pageTitle(fx, *areas->top);
    if (areas->inner)
        page.frame = StartFieldFrame{*areas->inner, pageURL(fx, *areas->inner), pageTitle(fx, *areas->inner)};
    page.checksTab = !isElectronApp(fx, e);
    return page;
}

bool pagesMatch(const StartFieldPage& a, const StartFieldPage& b) {
    return a.window == b.window && a.url == b.url && a.title == b.title && a.webArea == b.webArea;
}

bool sameFrame(const StartFieldPage& a, const StartFieldPage& b) {
    if (!a.frame && !b.frame)
        return true;
    if (!a.frame || !b.frame)
        return false;
    return *a.frame == *b.frame;
}

std::optional<bool> frameStillSame(FieldTextAccessor& fx, const StartFieldPage& page) {
    if (!page.frame)
        return true;
    AXResult role = fx.attributeWithError(page.frame->webArea, QStringLiteral("AXRole"));
    if (role.error == ax::kInvalidUIElement)
        return false;
    if (!role.ok())
        return std::nullopt;
    if (page.frame->url) {
        auto url = pageURL(fx, page.frame->webArea);
        if (!url)
            return std::nullopt;
        if (*url != *page.frame->url)
            return false;
    }
    if (page.frame->title) {
        auto title = pageTitle(fx, page.frame->webArea);
        if (!title)
            return std::nullopt;
        return *title == *page.frame->title;
    }
    return true;
}

std::optional<bool> isTabAttached(FieldTextAccessor& fx, const StartFieldPage& page) {
    if (!page.checksTab || !page.webArea)
        return true;
    // Each step asks the parent for its children, its role and its own parent in one exchange:
    // its parent is the next step's.
    AXElement current = *page.webArea;
    AXResult p = fx.attributeWithError(current, QStringLiteral("AXParent"));
    for (int i = 0; i < 40; ++i) {
        if (!p.ok() || !p.value.get<AXElement>())
            return std::nullopt;
        const AXElement parent = fx.adopt(*p.value.get<AXElement>());
        std::vector<AXResult> asked = fx.attributesWithError(
            parent, {QStringLiteral("AXChildren"), QStringLiteral("AXRole"), QStringLiteral("AXParent")});
        const AXResult& c = asked[0];
        const AXValue::Array* children = c.value.get<AXValue::Array>();
        if (!c.ok() || !children)
            return std::nullopt;
        bool listed = false;
        for (const AXValue& child : *children) {
            if (!child.get<AXElement>())
                return std::nullopt;
            listed = listed || *child.get<AXElement>() == current;
        }
        if (!listed)
            return false;
        const AXResult& role = asked[1];
        if (!role.ok() || !role.value.get<QString>())
            return std::nullopt;
        if (*role.value.get<QString>() == QLatin1String("AXWindow"))
            return parent == page.window;
        current = parent;
        p = std::move(asked[2]);
    }
    return std::nullopt;
}

std::optional<bool> isPageFocused(FieldTextAccessor& fx, const StartFieldPage& page) {
    if (!page.webArea)
        return std::nullopt;
    auto focused = fx.focusedElementAndSource().first;
    if (!focused)
        return std::nullopt;
    auto windowPid = fx.pid(page.window);
    auto focusPid = fx.pid(*focused);
    if (!windowPid || !focusPid || *windowPid != *focusPid)
        return std::nullopt;
    auto areas = webAreas(fx, *focused);
    if (!areas)
        return std::nullopt;
    if (!areas->top || !(*areas->top == *page.webArea))
        return false;
    auto url = pageURL(fx, *areas->top);
    if (!url)
        return std::nullopt;
    if (!page.url || *page.url != *url)
        return false;
    if (page.title) {
        auto title = pageTitle(fx, *areas->top);
        if (title && *title != *page.title)
            return false;
    }
    const AXElement app = fx.adopt(fx.ax().application(*windowPid));
    AXResult w = fx.attributeWithError(app, QStringLiteral("AXFocusedWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return std::nullopt;
    if (!(*w.value.get<AXElement>() == page.window))
        return false;
    auto attached = isTabAttached(fx, page);
    if (!attached || !*attached)
        return attached;
    return frameStillSame(fx, page);
}

StrictCheck checkStartFieldStrict(FieldTextAccessor& fx, const AXElement& field,
                                  const RunningApplication& app, const StartFieldPage& page) {
    using C = StartFieldCheck;
    if (fx.workspace().isTerminated(app))
        return {C::appEnded, true};
    if (!FieldTextAccessor::readPermitted())
        return {C::unreadable, false};
    auto pid = fx.pid(field);
    if (!pid)
        return {C::unreadable, false};
    if (*pid != app.pid)
        return {C::fieldGone, true};
    AXResult role = fx.attributeWithError(field, QStringLiteral("AXRole"));
    if (role.error == ax::kInvalidUIElement)
        return {C::fieldGone, true};
    if (!role.ok() && role.error != ax::kNoValue)
        return {C::unreadable, false};
    AXResult w = fx.attributeWithError(field, QStringLiteral("AXWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return {page.webArea ? C::tabHidden : C::unreadable, false};
    if (!(*w.value.get<AXElement>() == page.window))
        return {C::windowChanged, true};
    if (page.webArea) {
        auto url = pageURL(fx, *page.webArea);
        if (!url)
            return {C::unreadable, false};
        if (!page.url || *url != *page.url)
            return {C::pageChanged, true};
        if (page.title) {
            auto title = pageTitle(fx, *page.webArea);
            if (!title)
                return {C::unreadable, false};
            if (*title != *page.title)
                return {C::pageChanged, true};
        }
        auto frame = frameStillSame(fx, page);
        if (!frame)
            return {C::unreadable, false};
        if (!*frame)
            return {C::pageChanged, true};
    }
    auto secure = isSecureField(fx, field);
    if (!secure)
        return {C::unreadable, false};
    if (*secure)
        return {C::secure, false};
    return {fx.isEditableText(field) == true ? C::ok : C::notText, false};
}

StartFieldCheck checkStartField(FieldTextAccessor& fx, const AXElement& field, const RunningApplication& app,
                                const StartFieldPage& page) {
    using C = StartFieldCheck;
    if (fx.workspace().isTerminated(app))
        return C::appEnded;
    if (!FieldTextAccessor::readPermitted())
        return C::fieldGone;
    auto pid = fx.pid(field);
    if (!pid || *pid != app.pid)
        return C::fieldGone;
    AXResult role = fx.attributeWithError(field, QStringLiteral("AXRole"));
    if (role.error == ax::kInvalidUIElement)
        return C::fieldGone;
    if (!role.ok() && role.error != ax::kNoValue)
        return C::unreadable;
    AXResult w = fx.attributeWithError(field, QStringLiteral("AXWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return page.webArea ? C::tabHidden : C::windowChanged;
    if (!(*w.value.get<AXElement>() == page.window))
        return C::windowChanged;
    if (page.webArea) {
        auto url = pageURL(fx, *page.webArea);
        if (!url || !page.url || *url != *page.url)
            return C::pageChanged;
        if (page.title) {
            auto title = pageTitle(fx, *page.webArea);
            if (!title || *title != *page.title)
                return C::pageChanged;
        }
        auto frame = frameStillSame(fx, page);
        if (!frame)
            return C::unreadable;
        if (!*frame)
            return C::pageChanged;
    }
    auto secure = isSecureField(fx, field);
    if (!secure)
        return C::unreadable;
    if (*secure)
        return C::secure;
    return fx.isEditableText(field) == true ? C::ok : C::notText;
}

StartFieldCheck checkFocus(FieldTextAccessor& fx, const AXElement& field, const RunningApplication& app) {
    auto front = fx.workspace().frontmostApplication();
    if (!front || front->pid != app.pid)
        return StartFieldCheck::notFrontmost;
    auto focused = fx.focusedElementAndSource().first;
    if (!focused)
        return StartFieldCheck::unreadable;
    if (*focused == field) {
        front = fx.workspace().frontmostApplication();
        return front && front->pid == app.pid ? StartFieldCheck::ok : StartFieldCheck::notFrontmost;
    }
    return StartFieldCheck::focusElsewhere;
}

std::optional<StartFieldBinding> captureStartFieldBinding(FieldTextAccessor& fx,
                                                          const InsertionTarget& target) {
    if (!target.pasteElement)
        return std::nullopt;
    const AXElement field = *target.pasteElement;
    auto page = capturePage(fx, field);
    if (!page)
        return std::nullopt;
    if (checkInsertionTarget(fx, target, false).match != InsertionTarget::Match::same)
        return std::nullopt;
    auto again = capturePage(fx, field);
    if (!again || !pagesMatch(*page, *again) || !sameFrame(*page, *again))
        return std::nullopt;
    StartFieldBinding binding{field, *page, std::nullopt};
    auto value = fx.value(field);
    if (value && value->size() <= detail_StartField::kBaselineLimit)
        if (auto selection = fx.selectedRange(field))
            binding.baseline = StartFieldBaseline{*value, *selection};
    return binding;
}

bool valueShowsInsertion(const QString& b, AXRange selection, const QString& c, const QString& inserted) {
    using namespace detail_StartField;
    if (b.size() > kBaselineLimit || c.size() > kBaselineLimit || selection.location < 0 ||
        selection.length < 0 || selection.location + selection.length > b.size())
        return false;
    const QString p = normalised(b.left(qsizetype(selection.location)));
    const QString s = normalised(b.mid(qsizetype(selection.location + selection.length)));
    const QString x = trailingTrimmed(normalised(inserted));
    const QString k = normalised(c);
    if (x.trimmed().isEmpty())
        return false;
    if (k.size() < p.size() + s.size())
        return false;
    if (!p.isEmpty() && !k.startsWith(p))
        return false;
    if (!s.isEmpty() && !k.endsWith(s))
        return false;
    const QString middle = k.mid(p.size(), k.size() - p.size() - s.size());
    return trailingTrimmed(middle) == x;
}

bool insertionLanded(const QString& b, AXRange selection, const QString& c, const QString& inserted) {
    if (valueShowsInsertion(b, selection, c, inserted))
        return true;
    if (detail_StartField::normalised(b) == QLatin1String("\n") && selection == AXRange{0, 0} &&
        !detail_StartField::normalised(inserted).contains(QLatin1Char('\n')))
        return valueShowsInsertion(QString(), AXRange{0, 0}, c, inserted);
    return false;
}

std::optional<bool> isSecureField(FieldTextAccessor& fx, const AXElement& e) {
    AXResult role = fx.attributeWithError(e, QStringLiteral("AXRole"));
    if (!role.ok() || !role.value.get<QString>())
        return std::nullopt;
    if (*role.value.get<QString>() == QLatin1String("AXSecureTextField"))
        return true;
    AXResult sub = fx.attributeWithError(e, QStringLiteral("AXSubrole"));
    if (sub.error == ax::kNoValue || sub.error == ax::kAttributeUnsupported)
        return false;
    if (!sub.ok())
        return std::nullopt;
    const QString* s = sub.value.get<QString>();
    return s && *s == QLatin1String("AXSecureTextField");
}

std::optional<bool> isWritableField(FieldTextAccessor& fx, const AXElement& e) {
    auto role = fx.stringAttribute(e, QStringLiteral("AXRole"));
    if (!role)
        return std::nullopt;
    if (fx.isSecureElement(e))
        return false;
    if (roles::editable().contains(*role))
        return fx.isValueSettable(e);
    if (roles::nonField().contains(*role))
        return false;
    return fx.hasEditableAncestor(e);
}

std::optional<QString> fieldLabel(FieldTextAccessor& fx, const AXElement& e) {
    std::vector<std::optional<QString>> candidates;
    if (FieldTextAccessor::readPermitted())
        if (auto title = fx.elementAttribute(e, QStringLiteral("AXTitleUIElement")))
            candidates.push_back(fx.value(*title));
    for (const char* name : {"AXDescription", "AXTitle", "AXPlaceholderValue"}) {
        if (!FieldTextAccessor::readPermitted())
            break;
        candidates.push_back(fx.stringAttribute(e, QString::fromLatin1(name)));
    }
    for (const auto& c : candidates)
        if (c && !c->trimmed().isEmpty())
            return c->trimmed();
    return std::nullopt;
}

std::optional<bool> isFocusedWindow(FieldTextAccessor& fx, const AXElement& window, std::int64_t pid) {
    const AXElement app = fx.adopt(fx.ax().application(pid));
    AXResult w = fx.attributeWithError(app, QStringLiteral("AXFocusedWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return std::nullopt;
    return *w.value.get<AXElement>() == window;
}

bool raiseWindow(FieldTextAccessor& fx, const AXElement& window, const std::function<bool()>& stillValid) {
    if (!stillValid())
        return false;
    fx.performAction(window, QStringLiteral("AXRaise"));
    if (!stillValid())
        return false;
    fx.setAttribute(window, QStringLiteral("AXMain"), true);
    return true;
}

bool raiseAndFocus(FieldTextAccessor& fx, const AXElement& element, const AXElement& window,
                   const std::function<bool()>& stillValid) {
    if (!raiseWindow(fx, window, stillValid) || !stillValid() || !FieldTextAccessor::readPermitted())
        return false;
    return fx.setAttribute(element, QStringLiteral("AXFocused"), true) == ax::kSuccess;
}

bool makeFrontmost(FieldTextAccessor& fx, const RunningApplication& app) {
    const AXElement element = fx.adopt(fx.ax().application(app.pid));
    if (!FieldTextAccessor::readPermitted())
        return false;
    if (fx.setAttribute(element, QStringLiteral("AXFrontmost"), true) == ax::kSuccess)
        return true;
    // Where the accessibility layer cannot raise an application, the window manager can.
    return fx.workspace().activate(app);
}

// ---- waking the interface of Electron programs ----

AccessibilityWaker::AccessibilityWaker(FieldTextAccessor& fx) : fx_(fx) {}

bool AccessibilityWaker::needsWake(const RunningApplication& app) const {
    return app.electron;
}

bool AccessibilityWaker::isWoken(std::int64_t pid) const {
    std::lock_guard lock(mutex_);
    return woken_.count(pid) > 0;
}

void AccessibilityWaker::request(const RunningApplication& app) {
    if (!fx_.ax().isProcessTrusted() || app.pid == fx_.workspace().ownPid())
        return;
    {
        std::lock_guard lock(mutex_);
        auto it = woken_.find(app.pid);
        if (it != woken_.end() && !fx_.workspace().isTerminated(it->second.app))
            return;
    }
    std::weak_ptr<AccessibilityWaker> self = weak_from_this();
    fx_.prewarmQueue()->post([self, app] {
        if (auto waker = self.lock())
            waker->wake(app);
    });
}

void AccessibilityWaker::wake(const RunningApplication& app) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = woken_.find(app.pid);
        if (it != woken_.end() && !fx_.workspace().isTerminated(it->second.app))
            return;
        generation = generation_;
    }
    if (fx_.workspace().isTerminated(app) || !needsWake(app))
        return;
    const AXElement element = fx_.adopt(fx_.ax().application(app.pid));
    if (FieldTextAccessor::readPermitted())
        (void)fx_.attribute(element, QStringLiteral("AXRole"));
    const QString attribute = QStringLiteral("AXManualAccessibility");
    if (fx_.setAttribute(element, attribute, true) != ax::kSuccess)
        return;
    bool undo = false;
    {
        std::lock_guard lock(mutex_);
        if (generation == generation_)
            woken_[app.pid] = Woken{app, attribute};
        else
            undo = true;
    }
    if (undo)
        fx_.setAttribute(element, attribute, false);
}

void AccessibilityWaker::restoreAll() {
    std::map<std::int64_t, Woken> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(woken_);
        ++generation_;
    }
    for (const auto& [pid, entry] : taken)
        if (!fx_.workspace().isTerminated(entry.app))
            fx_.setAttribute(fx_.adopt(fx_.ax().application(pid)), entry.attribute, false);
}

} // namespace zv
