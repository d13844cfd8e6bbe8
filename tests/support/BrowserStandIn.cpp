#include "support/BrowserStandIn.h"

#include <QDesktopServices>

namespace zv::test {

BrowserStandIn::BrowserStandIn() {
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

BrowserStandIn::~BrowserStandIn() {
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

} // namespace zv::test
