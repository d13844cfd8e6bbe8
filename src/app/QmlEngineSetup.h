#pragma once
// The one way every program of the app prepares a QML engine: our static QML modules imported,
// a fixed Controls style (the look does not depend on the desktop it runs on), and network
// access from QML refused (text from outside must never make QML fetch anything).

#include <QString>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

namespace zv {

class SystemInfo;

void setUpQmlEngine(QQmlEngine& engine);

// Chooses how Qt Quick draws, before the first window is made. Where OpenGL could only be drawn
// by the processor (a virtual X server, a machine without a graphics device), Qt Quick's own
// software renderer draws instead: it repaints only what changed, where software OpenGL redraws
// the whole window for every frame of an animation. A renderer chosen through Qt's own
// environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) and the offscreen platform are left as they
// are. Returns whether the software renderer was chosen.
bool chooseSceneGraph(const SystemInfo& system);

// Loads the libraries of Qt's QML modules the views import (Controls with its style, Templates,
// Layouts, WorkerScript) and the image-format plugins on a queue of its own, once per process, so
// that the engine's loader thread and the first window find them mapped and relocated. Only
// loads: the engine still imports and registers the modules itself.
void preloadQmlLibraries();

namespace detail_QmlEngineSetup {
// The plugin libraries a module folder's qmldir names ("plugin x", "optional plugin x") that exist
// there as "libx.so".
QStringList modulePlugins(const QString& folder);
} // namespace detail_QmlEngineSetup

// The qrc URL of a file of the views module, e.g. viewUrl("MainWindow.qml").
QUrl viewUrl(const QString& relativePath);

// Where the QML modules live in the resources.
inline constexpr const char kQmlModulesRoot[] = ":/qt/qml/ZelvanVoice";

} // namespace zv
