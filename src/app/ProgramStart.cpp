#include "app/ProgramStart.h"

#include "app/Log.h"
#include "diagnostics/TelemetryRoute.h"
#include "foundation/UserDefaults.h"
#include "shell/AppMover.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zv {

std::unique_ptr<QTranslator> installInterfaceTable(AppUILanguage language) {
    if (language != AppUILanguage::en)
        return nullptr;
    auto table = std::make_unique<QTranslator>();
    if (!table->load(QStringLiteral(":/i18n/zelvanvoice_en.qm"))) {
        qCWarning(lcApp) << "English interface texts missing from the program";
        return nullptr;
    }
    QCoreApplication::installTranslator(table.get());
    return table;
}

ProgramStart::ProgramStart(Setup setup, Launch launch, Exit exit)
    : setup_(std::move(setup)), launch_(std::move(launch)), exit_(std::move(exit)) {}

ProgramStart::~ProgramStart() {
    if (table_)
        QCoreApplication::removeTranslator(table_.get());
}

void ProgramStart::start() {
    {
        const UserDefaults defaults(setup_.defaultsFile);
        table_ = installInterfaceTable(UILanguage::atLaunch(defaults, LanguageEnvironment::fromSystem()));
    }
    QObject::connect(&setup_.single, &SingleInstance::decided, this, &ProgramStart::decided,
                     Qt::SingleShotConnection);
    setup_.single.start(setup_.callbackURL);
}

void ProgramStart::decided(const SingleInstance::Outcome& outcome) {
    if (outcome.giveWay) {
        // An older copy survived every request: it stays, and the log says so.
        if (outcome.takeoverLog) {
            ZVDiag diag(ZVDiag::Config{setup_.diagnosticsFolder}, noTelemetryRoute());
            diag.log(DiagCategory::app, QStringLiteral("instance_takeover"), *outcome.takeoverLog);
        }
        return exit_(0);
    }
    QPointer<ProgramStart> self(this);
    setup_.mover.moveIfNeeded([self, log = outcome.takeoverLog](AppMover::Outcome moved) {
        if (!self)
            return;
        if (moved != AppMover::Outcome::stay)
            return self->exit_(0);
        // The application installs the table of the language it settles on.
        if (self->table_) {
            QCoreApplication::removeTranslator(self->table_.get());
            self->table_.reset();
        }
        self->launch_(log);
    });
}

} // namespace zv
