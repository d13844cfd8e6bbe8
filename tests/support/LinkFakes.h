#pragma once
// An outside opener that records the addresses it was asked to open, a setup-card host that
// records what it was asked to show, and a required-update install whose outcome a test chooses.

#include "components/Links.h"
#include "shell/UpdaterController.h"
#include "support/RecordingOpener.h"
#include "views/module-setup/ModuleSetupHost.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

namespace zv::test {

class RecordingSetupHost final : public ModuleSetupHost {
public:
    // "slug:welcome" or "slug:setup" per card shown.
    QStringList shown;
    // A card is up (shown and not hidden since).
    bool up = false;
    int hides = 0;

    void show(const QString& slug, bool withWelcome) override {
        shown << slug + (withWelcome ? QStringLiteral(":welcome") : QStringLiteral(":setup"));
        up = true;
    }
    void hide() override {
        ++hides;
        up = false;
    }
};

class RecordingRequiredInstall final : public RequiredUpdateInstall {
public:
    // The presses that reached the updater.
    int calls = 0;

    void installRequiredUpdateNow() override { ++calls; }
};

} // namespace zv::test
