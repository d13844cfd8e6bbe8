// zv-screenshots OUTPUT_DIR: builds the app through the application object, shows its windows
// and writes each one to OUTPUT_DIR/<objectName>.png. Meant to run offscreen with the software
// scene graph (scripts/screenshots.sh sets that up).

#include "app/AppInfoReader.h"
#include "app/Application.h"
#include "foundation/AppInfo.h"
#include "foundation/DispatchQueue.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication qtApp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zv-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString outputDir = args.at(1);
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "zv-screenshots: cannot create %s\n", qPrintable(outputDir));
        return 1;
    }
    zv::AppInfo::setCurrent(
        zv::readAppInfo(*zv::makeSystemInfo(zv::platformFromEnvironment()("SYSTEMINFO"))));
    QGuiApplication::setApplicationName(QStringLiteral("ZelvanVoice"));
    // The interface in German, as the screenshots show it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QGuiApplication::setOrganizationDomain(zv::AppInfo::current().bundleIdentifier);

    int result = 0;
    {
        auto application = std::make_unique<zv::Application>();
        if (!application->showMainWindow())
            result = 1;
        QCoreApplication::processEvents();

        int written = 0;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quickWindow = qobject_cast<QQuickWindow*>(window);
            if (!quickWindow || !quickWindow->isVisible())
                continue;
            const QString name = quickWindow->objectName().isEmpty()
                                     ? QStringLiteral("window-%1").arg(written)
                                     : quickWindow->objectName();
            const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
            const QImage image = quickWindow->grabWindow();
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                result = 1;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
        // The gallery of the shared controls, light and dark.
        for (const bool dark : {false, true}) {
            if (!application->showComponentGallery(dark)) {
                result = 1;
                break;
            }
            QCoreApplication::processEvents();
            QQuickWindow* gallery = application->componentGallery();
            const QString path =
                QDir(outputDir).filePath(QStringLiteral("ComponentGallery-%1.png")
                                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            const QImage image = gallery->grabWindow();
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                result = 1;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
        if (written == 0)
            result = 1;
        application->stop();
        zv::DispatchQueue::shutdownAll();
    }
    return result;
}
