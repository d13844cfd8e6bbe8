#pragma once
// Stands in for the default browser while it lives: every http and https address the code under
// test opens through the desktop is kept here instead of leaving the process.

#include <QList>
#include <QObject>
#include <QUrl>

namespace zv::test {

class BrowserStandIn final : public QObject {
    Q_OBJECT
public:
    BrowserStandIn();
    ~BrowserStandIn() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.push_back(url); }
};

} // namespace zv::test
