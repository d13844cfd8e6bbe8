#pragma once
// The one handler of clicked links. In-app action links have the scheme "zvaction", compared on
// the text as written, letter case included; their host names the action ("zvaction://befehle";
// none is the empty name) and goes to the owner of the text, which decides what it does. Outside,
// only https and mailto addresses are opened; anything else (another scheme, a file) is ignored.

#include "foundation/ExternalOpener.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <variant>

namespace zv {

struct LinkAction {
    QString name;
    bool operator==(const LinkAction&) const = default;
};
struct LinkOpen {
    QUrl url;
    bool operator==(const LinkOpen&) const = default;
};
struct LinkIgnored {
    bool operator==(const LinkIgnored&) const = default;
};
using LinkDecision = std::variant<LinkAction, LinkOpen, LinkIgnored>;

LinkDecision decideLink(const QString& link);

// The desktop's own opener.
class DesktopOpener final : public ExternalOpener {
public:
    bool openExternal(const QUrl& url) override;
};

// For QML: ZVLinks.activate(link) opens an outside link and answers the action name of an
// in-app link (undefined for everything else).
class ZVLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The application object installs the desktop's opener, which outlives the windows; without
    // one nothing is opened.
    static void setOpener(ExternalOpener* opener);

    Q_INVOKABLE QVariant activate(const QString& link) const;
    // Markdown text of `text` with every syntax character escaped, for values in link texts.
    Q_INVOKABLE QString escaped(const QString& text) const;
};

} // namespace zv
