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

const QStringList& linkActionNames() {
    static const QStringList names{QStringLiteral("sprache"),     QStringLiteral("befehle"),
                                   QStringLiteral("datenschutz"), QStringLiteral("copy"),
                                   QStringLiteral("restore"),     QStringLiteral("register"),
                                   QStringLiteral("free-fn")};
    return names;
}

LinkDecision decideLink(const QString& link) {
    static const QString actionPrefix = QStringLiteral("zvaction://");
    if (link.startsWith(actionPrefix)) {
        QStringView rest = QStringView(link).mid(actionPrefix.size());
        qsizetype end = rest.size();
        for (const char16_t stop : {u'/', u'?', u'#'})
            if (const qsizetype at = rest.indexOf(QChar(stop)); at >= 0)
                end = std::min(end, at);
        const QString name = rest.left(end).toString();
        if (linkActionNames().contains(name))
            return LinkAction{name};
        return LinkIgnored{};
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return LinkIgnored{};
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

QString ZVLinks::activate(const QString& link) const {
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
