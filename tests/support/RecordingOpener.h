#pragma once
// An outside opener that records the addresses it was asked to open and answers as the test says.

#include "foundation/ExternalOpener.h"

#include <QList>
#include <QUrl>

namespace zv::test {

class RecordingOpener final : public ExternalOpener {
public:
    QList<QUrl> opened;
    bool succeeds = true;

    bool openExternal(const QUrl& url) override {
        opened << url;
        return succeeds;
    }
};

} // namespace zv::test
