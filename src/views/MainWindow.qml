import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

ApplicationWindow {
    id: window
    objectName: "MainWindow"
    title: "ZelvanVoice"
    width: 960
    height: 640
    minimumWidth: 640
    minimumHeight: 420
    color: Theme.windowBackground
}
