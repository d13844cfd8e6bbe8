#include "components/Links.h"

#include "components/InlineMarkdown.h"

#include <QDesktopServices>

namespace zv {

namespace detail_Links {

ExternalOpener*& opener() {
    static ExternalOpener* installed = nullptr;
    return installed;
}

} // namespace detail_Links

LinkDecision decideLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return LinkIgnored{};
    // The scheme as written: QUrl keeps schemes in lower case.
    static const QString actionScheme = QStringLiteral("zvaction:");
    if (link.startsWith(actionScheme))
        return LinkAction{url.host()};
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if ((scheme == u"https" && !url.host().isEmpty()) || (scheme == u"mailto" && !url.path().isEmpty()))
        return LinkOpen{url};
    return LinkIgnored{};
}

bool DesktopOpener::openExternal(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void ZVLinks::setOpener(ExternalOpener* opener) {
    detail_Links::opener() = opener;
}

QVariant ZVLinks::activate(const QString& link) const {
    const LinkDecision decision = decideLink(link);
    if (const auto* action = std::get_if<LinkAction>(&decision))
        return action->name;
    if (const auto* open = std::get_if<LinkOpen>(&decision)) {
        if (ExternalOpener* opener = detail_Links::opener())
            opener->openExternal(open->url);
    }
    return {};
}

QString ZVLinks::escaped(const QString& text) const {
    return markdownEscaped(text);
}

} // namespace zv
