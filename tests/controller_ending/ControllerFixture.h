#pragma once
// A dictation pipeline on a simulated desktop (the mail application, pid 100, in front with a
// text field), the real paste path on the simulated pasteboard, and the real diagnostic log and
// telemetry buffer in a temporary folder; its other stores and collaborators as the test support
// makes them. Seams to collaborators built elsewhere record calls.

#include "../paste/PasteFixture.h"
#include "support/BufferTelemetryRoute.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"

#include "controller/DictationPipeline.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "stores/SettingsStore.h"
#include "support/StoreFailureCounter.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

struct DiagFolder {
    QString dir = makeTempDir(QStringLiteral("diag"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    std::shared_ptr<TelemetryBuffer> buffer = [this] {
        TelemetryBuffer::Config c;
        c.path = dir + QStringLiteral("/dq.sqlite");
        c.defaults = defaults;
        c.appVersion = QStringLiteral("1.0");
        return TelemetryBuffer::create(std::move(c), test::unheardStoreFailures());
    }();
    test::BufferTelemetryRoute telemetryRoute{buffer};
    ZVDiag diag{[this] {
                    ZVDiag::Config c;
                    c.folder = dir;
                    return c;
                }(),
                telemetryRoute};
    SharedInstance<ZVDiag>::Scope installed{&diag};

    // The lines of diag.log whose body starts with `prefix` ("insert.boundary_probe").
    QStringList lines(const QString& prefix) {
        diag.waitForIo();
        QFile f(dir + QStringLiteral("/diag.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const qsizetype body = line.indexOf(QStringLiteral("] "));
            if (body >= 0 && line.mid(body + 2).startsWith(prefix))
                out << line.mid(body + 2);
        }
        return out;
    }
    std::vector<TelemetryBuffer::Row> rows() {
        return buffer->sync([b = buffer] { return b->fetchEvents(100); }).value();
    }
};

class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        spies.install(c);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        desktop->addApplication(200, QStringLiteral("org.example.Notes"));
        window = desktop->addWindow(100, QStringLiteral("Inbox"));
        field = desktop->addTextField(window, QString());
        otherField = desktop->addTextField(desktop->addWindow(200, QStringLiteral("Notes")), QString());
        desktop->focus(field);

        paste.targets.frontmost = [this] {
            const auto pid = desktop->frontmostPid();
            return pid ? std::optional(TargetApplication{*pid}) : std::nullopt;
        };
        paste.targets.frontmostOther = paste.targets.frontmost;

        fakes.notices.on.postNotice = [this](const NotificationEvent& e) { notices.push_back(e); };
        fakes.editing.on.clearOwnInsertStack = [this] { ++stackClears; };
        fakes.editing.on.recordOwnInsert = [this](const QString& t) { ownInserts << t; };
    }
    void TearDown() override { scheduler().advance(std::chrono::seconds(15)); }

    // The field's text with the caret at `caret` (its end when negative).
    void setField(const QString& value, qsizetype caret = -1, std::optional<sim::SimDesktop::Id> id = {}) {
        const auto target = id.value_or(field);
        desktop->setValue(target, value);
        desktop->setSelection(target, caret < 0 ? value.size() : caret, 0);
        desktop->focus(target);
    }
    // The text the target application gets when it reads the paste.
    QString fetchPaste() {
        const QByteArray data = paste.board->fetch().value_or(QByteArray());
        scheduler().settle();
        return QString::fromUtf8(data);
    }

    DiagFolder diag;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    std::unique_ptr<FieldTextAccessor> fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
    sim::SimDesktop::Id window = 0, field = 0, otherField = 0;
    PasteFixture paste;
    // Declared before the controller: they outlive it.
    PipelineCollaboratorSet rig{
        {.fields = fx.get(), .inserter = paste.inserter, .keySynth = paste.keys, .pasteboard = paste.board}};
    SettingsStore* settings = &rig.settings();
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    SeamFakes fakes;
    PartSpies spies;
    DictationPipeline c{fakes.seams(), rig.collaborators()};

    std::vector<NotificationEvent> notices;
    int stackClears = 0;
    QStringList ownInserts;
};

} // namespace zv::test
