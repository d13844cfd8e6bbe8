#pragma once
// Opens an outside address with the desktop's default program (a browser for web pages).

#include <QUrl>

namespace zv {

class ExternalOpener {
public:
    virtual ~ExternalOpener() = default;
    // False when it could not.
    virtual bool openExternal(const QUrl& url) = 0;
};

} // namespace zv
