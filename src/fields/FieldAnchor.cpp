#include "fields/FieldAnchor.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace zv::detail_FieldAnchor {

using C = StartFieldCheck;
using Kind = FocusConfirmation::Kind;
inline constexpr qsizetype kLabelPartLimit = 32;
inline const QString kSeparator = QStringLiteral(" · ");

inline FocusConfirmation invalid(C verdict) {
    return {Kind::invalid, verdict};
}
inline FocusConfirmation undetermined() {
    return {Kind::undetermined, std::nullopt};
}

inline QString cutToGraphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == kLabelPartLimit - 1)
            cut = finder.position();
        if (count > kLabelPartLimit)
            return text.left(cut) + QChar(0x2026);
    }
    return text;
}

// The host as the URL spells it: QUrl lowercases hosts, the label keeps the user's letters.
inline std::optional<QString> rawHost(const QString& urlText) {
    const QUrl url(urlText);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const qsizetype scheme = urlText.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return url.host();
    qsizetype begin = scheme + 3;
    qsizetype end = begin;
    while (end < urlText.size() && urlText[end] != u'/' && urlText[end] != u'?' && urlText[end] != u'#')
        ++end;
    QString authority = urlText.mid(begin, end - begin);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        if (const qsizetype colon = authority.indexOf(u':'); colon >= 0)
            authority = authority.left(colon);
    }
    if (authority.compare(url.host(), Qt::CaseInsensitive) != 0)
        return url.host();
    return authority;
}

inline std::optional<QString> firstLabelComponent(const QString& label) {
    const qsizetype at = label.indexOf(kSeparator);
    const QString part = at < 0 ? label : label.left(at);
    return part.isEmpty() ? std::nullopt : std::optional<QString>(part);
}

inline bool isFront(FieldTextAccessor& fx, std::int64_t pid) {
    auto front = fx.workspace().frontmostApplication();
    return front && front->pid == pid;
}

// `field` against the page it was anchored on.
inline FocusConfirmation comparePage(FieldTextAccessor& fx, const AXElement& field,
                                     const StartFieldPage& page) {
    const AXResult role = fx.attributeWithError(field, QStringLiteral("AXRole"));
    if (role.error == ax::kInvalidUIElement)
        return invalid(C::fieldGone);
    if (!role.ok())
        return undetermined();
    auto now = capturePage(fx, field);
    if (!now)
        return undetermined();
    if (!(now->window == page.window))
        return invalid(C::windowChanged);
    if (now->webArea != page.webArea || now->url != page.url)
        return invalid(C::pageChanged);
    if (page.title) {
        if (!now->title)
            return undetermined();
        if (*now->title != *page.title)
            return invalid(C::pageChanged);
    }
    auto frame = frameStillSame(fx, page);
    if (!frame)
        return undetermined();
    if (!*frame)
        return invalid(C::pageChanged);
    return {Kind::focused, std::nullopt};
}

inline bool focusIsOn(FieldTextAccessor& fx, std::int64_t pid, const AXElement& field) {
    auto live = fx.liveOutputField(pid);
    return live && live->isField && live->element == field;
}

// Whether the anchored field has the focus in the front application, on its page, with no key
// press or click in between.
inline FocusConfirmation confirmationBody(FieldTextAccessor& fx, std::int64_t pid, const AXElement& field,
                                          const StartFieldPage& page) {
    if (!isFront(fx, pid))
        return undetermined();
    const std::uint64_t keys = fx.inputState().keyDownCount();
    const std::uint32_t clicks = fx.inputState().mouseDownCount();
    {
        // The focus, the page, the tab and the window as one picture of the application.
        const FieldTextAccessor::ConsistentRead picture(fx);
        const bool focusHere = focusIsOn(fx, pid, field);
        const FocusConfirmation cmp = comparePage(fx, field, page);
        if (cmp.kind == Kind::invalid)
            return cmp;
        if (cmp.kind == Kind::undetermined || !focusHere)
            return undetermined();
        if (isTabAttached(fx, page) != std::optional<bool>(true) ||
            isFocusedWindow(fx, page.window, pid) != std::optional<bool>(true))
            return undetermined();
    }
    {
        // Read afresh: the focus and the page are still as they were.
        const FieldTextAccessor::ConsistentRead again(fx);
        if (!focusIsOn(fx, pid, field))
            return undetermined();
        const FocusConfirmation cmp = comparePage(fx, field, page);
        if (cmp.kind != Kind::focused)
            return cmp;
    }
    if (fx.inputState().keyDownCount() != keys || fx.inputState().mouseDownCount() != clicks)
        return undetermined();
    return isFront(fx, pid) ? FocusConfirmation{Kind::focused, std::nullopt} : undetermined();
}

// The confirmation body with an invalid answer latched.
inline FocusConfirmation confirmAndLatch(FieldTextAccessor& fx, std::int64_t pid, const AXElement& field,
                                         const StartFieldPage& page, AnchorInvalidation& latch) {
    FocusConfirmation answer = confirmationBody(fx, pid, field, page);
    if (answer.kind == Kind::invalid)
        latch.latch(*answer.verdict);
    return answer;
}

struct CaptureRead {
    AXElement element;
    StartFieldPage page;
    bool singleLine = false;
    std::optional<QString> label;
};

inline std::variant<CaptureRead, FieldAnchor::Refusal> captureRead(FieldTextAccessor& fx,
                                                                   const RunningApplication& app) {
    using R = FieldAnchor::Refusal;
    auto target = captureInsertionTarget(fx, app);
    if (!target || !target->element)
        return R::unreadable;
    const AXElement resolved = fx.resolveWebAreaFocus(*target->element);
    auto role = fx.stringAttribute(resolved, QStringLiteral("AXRole"));
    if (!role || *role == QLatin1String("AXWebArea"))
        return R::noField;
    if (!(resolved == *target->element))
        return R::unreadable;
    auto page = capturePage(fx, resolved);
    if (!page)
        return R::unreadable;
    switch (checkStartField(fx, resolved, app, *page)) {
    case C::ok:
        break;
    case C::notText:
        return R::noField;
    case C::secure:
        return R::secure;
    default:
        return R::unreadable;
    }
    auto writable = isWritableField(fx, resolved);
    if (!writable)
        return R::unreadable;
    if (!*writable)
        return R::noField;
    auto again = capturePage(fx, resolved);
    if (!again || !pagesMatch(*page, *again) || !sameFrame(*page, *again) ||
        checkFocus(fx, resolved, app) != C::ok)
        return R::unreadable;
    return CaptureRead{resolved, *page, target->singleLine, fieldLabel(fx, resolved)};
}

} // namespace zv::detail_FieldAnchor

namespace zv {

QString FieldAnchor::toRaw(Refusal refusal) {
    static const char* const texts[] = {"no_field", "secure", "own_surface", "unreadable"};
    return QString::fromLatin1(texts[int(refusal)]);
}

QString FieldAnchor::labelParts(const std::optional<QString>& first, const std::optional<QString>& second) {
    QStringList parts;
    for (const auto& part : {first, second}) {
        if (!part)
            continue;
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            parts << detail_FieldAnchor::cutToGraphemes(trimmed);
    }
    return parts.join(detail_FieldAnchor::kSeparator);
}

std::variant<std::shared_ptr<FieldAnchor>, FieldAnchor::Refusal>
FieldAnchor::capture(FieldTextAccessor& fx, const OwnPanelFocus& ownPanels) {
    if (!fx.ax().isProcessTrusted())
        return Refusal::unreadable;
    if (ownPanels.ownPanelIsKey())
        return Refusal::ownSurface;
    auto front = fx.workspace().frontmostApplication();
    if (!front || front->pid == fx.workspace().ownPid())
        return Refusal::ownSurface;
    FieldTextAccessor* accessor = &fx;
    const RunningApplication app = *front;
    using Read = std::variant<detail_FieldAnchor::CaptureRead, Refusal>;
    auto read = fx.snapshotRead<Read>(std::chrono::milliseconds(300), [accessor, app] {
        return detail_FieldAnchor::captureRead(*accessor, app);
    });
    if (!read)
        return Refusal::unreadable;
    if (auto* refusal = std::get_if<Refusal>(&*read))
        return *refusal;
    auto& got = std::get<detail_FieldAnchor::CaptureRead>(*read);
    std::optional<QString> host;
    std::optional<QString> site;
    if (got.page.url)
        host = detail_FieldAnchor::rawHost(*got.page.url);
    if (host)
        site = host->startsWith(QLatin1String("www.")) ? host->mid(4) : *host;
    else if (!app.name.isEmpty())
        site = app.name;
    const QString label = labelParts(site, got.label);
    return std::make_shared<FieldAnchor>(fx, app, got.element, got.page, got.singleLine, label,
                                         host ? std::optional<QString>(host->toLower()) : std::nullopt);
}

bool FieldAnchor::isSameField(const FieldAnchor& a, const FieldAnchor& b) {
    return a.axCurrent && b.axCurrent && a.app_.pid == b.app_.pid && a.field_ == b.field_ &&
           pagesMatch(a.page_, b.page_);
}

FieldAnchor::FieldAnchor(FieldTextAccessor& fx, RunningApplication app, AXElement field, StartFieldPage page,
                         bool axSingleLine, QString axLabel, std::optional<QString> host)
    : fx_(fx), app_(std::move(app)), field_(std::move(field)), page_(std::move(page)),
      axSingleLine_(axSingleLine), axLabel_(std::move(axLabel)), host_(std::move(host)) {}

QString FieldAnchor::label() const {
    if (!web)
        return axLabel_;
    return labelParts(detail_FieldAnchor::firstLabelComponent(axLabel_), web->label);
}

StartFieldCheck FieldAnchor::check() {
    if (auto latched = invalidation_->latched())
        return *latched;
    FieldTextAccessor* fx = &fx_;
    auto latch = invalidation_;
    const RunningApplication app = app_;
    const AXElement field = field_;
    const StartFieldPage page = page_;
    auto verdict =
        fx_.snapshotRead<StartFieldCheck>(std::chrono::milliseconds(150), [fx, latch, app, field, page] {
            if (auto latched = latch->latched())
                return *latched;
            const StrictCheck strict = checkStartFieldStrict(*fx, field, app, page);
            if (strict.definitive)
                return latch->latch(strict.check);
            return latch->latched().value_or(strict.check);
        });
    return verdict.value_or(StartFieldCheck::unreadable);
}

std::optional<FocusConfirmation> FieldAnchor::confirmFocus() {
    if (!axCurrent)
        return detail_FieldAnchor::undetermined();
    if (auto latched = invalidation_->latched())
        return detail_FieldAnchor::invalid(*latched);
    FieldTextAccessor* fx = &fx_;
    auto latch = invalidation_;
    const std::int64_t pid = app_.pid;
    const AXElement field = field_;
    const StartFieldPage page = page_;
    return fx_.snapshotRead<FocusConfirmation>(std::chrono::milliseconds(150), [fx, latch, pid, field, page] {
        return detail_FieldAnchor::confirmAndLatch(*fx, pid, field, page, *latch);
    });
}

std::shared_ptr<FieldAnchor> FieldAnchor::retarget(const AXElement& element) const {
    struct Read {
        StartFieldPage page;
        bool singleLine = false;
        std::optional<QString> label;
    };
    FieldTextAccessor* fx = &fx_;
    auto read = fx_.snapshotRead<std::optional<Read>>(
        std::chrono::milliseconds(150), [fx, element]() -> std::optional<Read> {
            auto page = capturePage(*fx, element);
            if (!page)
                return std::nullopt;
            auto role = fx->stringAttribute(element, QStringLiteral("AXRole"));
            if (!role)
                return std::nullopt;
            return Read{*page, roles::singleLine().contains(*role), fieldLabel(*fx, element)};
        });
    if (!read || !*read || !pagesMatch(page_, (*read)->page))
        return nullptr;
    const QString label = labelParts(detail_FieldAnchor::firstLabelComponent(this->label()), (*read)->label);
    return std::make_shared<FieldAnchor>(fx_, app_, element, (*read)->page, (*read)->singleLine, label,
                                         host_);
}

InsertionTarget FieldAnchor::insertionTarget() const {
    InsertionTarget target;
    target.app = app_;
    target.element = field_;
    target.pasteElement = field_;
    target.singleLine = web ? web->singleLine : axSingleLine_;
    return target;
}

std::shared_ptr<const AnchorFocusGuard> FieldAnchor::focusGuard() {
    return std::make_shared<AnchorFocusGuard>(weak_from_this(), fx_);
}

AnchorFocusGuard::AnchorFocusGuard(std::weak_ptr<FieldAnchor> anchor, FieldTextAccessor& fx)
    : anchor_(std::move(anchor)), fx_(&fx) {
    if (const auto self = anchor_.lock()) {
        latch_ = self->invalidation();
        pid_ = self->app().pid;
        field_ = self->field();
        page_ = self->page();
    }
}

bool AnchorFocusGuard::holds() const {
    auto self = anchor_.lock();
    if (!self || !latch_ || !self->axCurrent || latch_->latched())
        return false;
    FieldTextAccessor* fx = fx_;
    const auto latch = latch_;
    const std::int64_t pid = pid_;
    const AXElement field = field_;
    const StartFieldPage page = page_;
    auto answer = fx->snapshotRead<FocusConfirmation>(std::chrono::milliseconds(150), [=] {
        return detail_FieldAnchor::confirmAndLatch(*fx, pid, field, page, *latch);
    });
    return answer && answer->kind == FocusConfirmation::Kind::focused && !latch->latched();
}

} // namespace zv
