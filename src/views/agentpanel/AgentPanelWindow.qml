import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The agent panel's window: 400 pt wide, sized and placed by its presenter, on the pane material
// with a drag surface behind the content. Esc closes it like the close button. The content (the
// panel view) is handed in by the application object.
SchwebePanel {
    id: panel

    required property AgentPanelPresenter presenter
    property Appearance appearance: null
    property Item content: null

    objectName: "AgentPanel"
    width: 400
    height: 96
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    onContentChanged: {
        if (panel.content)
            panel.content.parent = host;
    }

    ZVFensterZiehFlaeche {
        anchors.fill: parent
    }

    ZVMaterial {
        formsWindow: true
        anchors.fill: parent
        style: ZVMaterial.Pane
        radius: 18
        shadow: ZVMaterial.NoShadow
    }

    Item {
        id: host

        objectName: "AgentPanelHost"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: panel.presenter.schliessen()
    }
}
