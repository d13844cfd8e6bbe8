// The interface language takes effect at the next start: a change is answered with the offer to
// restart now. "Later" leaves the choice recorded for whenever the program starts again.

#include "app/Application.h"
#include "app/Log.h"
#include "app/ProgramStart.h"

#include "diagnostics/DiagnosticsExport.h"
#include "models/Language.h"
#include "platform/relaunch/Relauncher.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "views/notices/NoticeReport.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zv {

void Application::startInterfaceLanguage() {
    const AppUILanguage language = UILanguage::current(*defaults_, LanguageEnvironment::fromSystem());
    interfaceLanguage_ = language;
    const QLocale before;
    // German is the source language: its texts are the code's own, English has a table.
    translator_ = installInterfaceTable(language);
    QLocale::setDefault(UILanguage::interfaceLocale(language, QLocale::system()));
    started(QStringLiteral("interface language"), [this, before] {
        if (translator_)
            QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
        QLocale::setDefault(before);
    });
}

void Application::startLanguageRestart() {
    auto alive = std::make_shared<bool>(true);
    // The helper waits for this process to end, then starts the program again; the end is the
    // normal termination, which the delegate may still put off.
    auto relaunch = [this, alive] {
        if (!*alive || !platform_.relauncher)
            return;
        const bool started = UILanguage::relaunchApp(*platform_.relauncher, [this, alive] {
            if (*alive)
                requestTerminate();
        });
        // The choice stays recorded for the next start; the user learns why nothing happened.
        if (!started && noticeReport_)
            noticeReport_->post(NoticeReport::makeEvent(
                QObject::tr("Neustart nicht möglich"),
                QObject::tr("Die Anzeigesprache wird beim nächsten Start von %1 übernommen.")
                    .arg(DiagnosticsExport::appDisplayName()),
                NotificationRootCause::relaunchFailed, NotificationSeverity::warning, ZVIcon::warn));
    };
    QPointer<SettingsStore> settings(settings_.get());
    QPointer<ConfirmCenter> confirm(confirmCenter_.get());
    auto subscription = std::make_shared<QMetaObject::Connection>(QObject::connect(
        settings_.get(), &SettingsStore::uiLanguageNeedsRestartChanged, confirmCenter_.get(),
        [settings, confirm, relaunch] {
            if (!settings || !confirm || !settings->uiLanguageNeedsRestart())
                return;
            // Lowered at once, so that the next change is seen again.
            settings->setUiLanguageNeedsRestart(false);
            ConfirmRequest request;
            request.title = QObject::tr("Neustart erforderlich");
            request.message = QObject::tr("Die Anzeigesprache wird nach einem Neustart von %1 übernommen.")
                                  .arg(DiagnosticsExport::appDisplayName());
            ConfirmRequest::Action restart;
            restart.label = QObject::tr("Jetzt neu starten");
            restart.handler = relaunch;
            request.actions.push_back(std::move(restart));
            request.cancelLabel = QObject::tr("Später");
            confirm->raise(std::move(request));
        }));
    started(QStringLiteral("language restart"), [subscription, alive] {
        *alive = false;
        QObject::disconnect(*subscription);
    });
}

} // namespace zv
