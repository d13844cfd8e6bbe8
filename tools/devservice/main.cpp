// zv-devservice: the development service as a program, for running the app against it.
//   zv-devservice [--port N] [--port-file PATH]
// ZV_DEV_DICTATION_TEXT, when set, is the text every dictation is heard as; ZV_DEV_DICTATION_FILE,
// when set, names a file whose text the dictations are heard as instead, read at the start and
// again on every SIGHUP (so one dictation can be heard as text and the next as a spoken command);
// ZV_DEV_USER_ROLE, when set, the role of the user signed in ("tester").
// Stops cleanly on SIGINT and SIGTERM.

#include "devservice/DevService.h"
#include "devservice/DictationRoutes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::dev::detail_main {

// Signal handlers may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};
int reloadPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void onReload(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(reloadPipe[1], &byte, 1);
}

// The text of the dictation file, trimmed; empty when it cannot be read.
QString dictationFileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool writePortFile(const QString& path, quint16 port) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(port) + '\n');
    return file.commit();
}

} // namespace zv::dev::detail_main

int main(int argc, char** argv) {
    namespace d = zv::dev::detail_main;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zv-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ZelvanVoice development service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the bound port into this file."),
                                            QStringLiteral("PATH"));
    parser.addOption(portOption);
    parser.addOption(portFileOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "zv-devservice: invalid port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, d::signalPipe) != 0) {
        std::perror("zv-devservice: socketpair");
        return 1;
    }
    QSocketNotifier notifier(d::signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = d::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    zv::dev::DevService service;
    const QString dictationFile = qEnvironmentVariable("ZV_DEV_DICTATION_FILE");
    const QString heard = dictationFile.isEmpty() ? qEnvironmentVariable("ZV_DEV_DICTATION_TEXT")
                                                  : d::dictationFileText(dictationFile);
    if (heard.isEmpty())
        zv::dev::installDictationRoutes(service);
    else
        zv::dev::installDictationRoutes(service, heard);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, d::reloadPipe) != 0) {
        std::perror("zv-devservice: socketpair");
        return 1;
    }
    QSocketNotifier reloadNotifier(d::reloadPipe[0], QSocketNotifier::Read);
    QObject::connect(&reloadNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const auto drained = ::read(d::reloadPipe[0], &byte, 1);
        if (dictationFile.isEmpty())
            return;
        const QString text = d::dictationFileText(dictationFile);
        service.clearStreamScript();
        if (text.isEmpty())
            zv::dev::installDictationRoutes(service);
        else
            zv::dev::installDictationRoutes(service, text);
        std::printf("zv-devservice: dictations are now heard as \"%s\"\n", qPrintable(text));
        std::fflush(stdout);
    });
    struct sigaction reload = {};
    reload.sa_handler = d::onReload;
    sigemptyset(&reload.sa_mask);
    reload.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &reload, nullptr);
    if (!service.start(quint16(port))) {
        std::fprintf(stderr, "zv-devservice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (parser.isSet(portFileOption) && !d::writePortFile(parser.value(portFileOption), service.port())) {
        std::fprintf(stderr, "zv-devservice: cannot write %s\n", qPrintable(parser.value(portFileOption)));
        return 1;
    }
    std::printf("ZelvanVoice development service on http://127.0.0.1:%u\n", unsigned(service.port()));
    std::fflush(stdout);

    const int result = QCoreApplication::exec();
    service.stop();
    return result;
}
