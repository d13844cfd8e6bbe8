import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Under the header while agent mode reads a message aloud or listens for the answer: the live
// level, what happens and "Stopp".
Row {
    id: streifen

    required property AgentPanelViewModel view
    readonly property bool hoert: streifen.view.hoert
    // Only its room is kept (no round reads or listens): nothing of it is drawn or announced.
    property bool nurRaum: false

    spacing: 8
    opacity: streifen.nurRaum ? 0 : 1
    enabled: !streifen.nurRaum

    LevelBars {
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        height: 14
        meter: streifen.view.aktivitaetsPegel
        baseHeight: 3
        maxSpan: 10
        farbe: streifen.hoert ? ZVEnv.palette.zvAccent : ZVEnv.palette.zvTextSecondary
        stillBeiReduzierterBewegung: true
        reduceMotion: ZVEnv.reduceMotion
        anzahl: 13
        still: !streifen.view.sichtbar || streifen.nurRaum
        Accessible.ignored: streifen.nurRaum
        ruheAntrieb: streifen.hoert ? -1 : 0.3
    }

    ZVText {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(72, implicitWidth)
        textStyle: streifen.view.kleinStil
        color: ZVEnv.palette.zvTextPrimary
        text: streifen.hoert ? qsTr("Hört zu") : qsTr("Liest vor")
        maximumLineCount: 1
        Accessible.ignored: streifen.nurRaum
    }

    AgentTextKnopf {
        objectName: "AgentStreifenStopp"
        Accessible.ignored: streifen.nurRaum
        anchors.verticalCenter: parent.verticalCenter
        symbol: "zv-stop"
        titel: qsTr("Stopp")
        onClicked: streifen.view.stopp()
    }
}
