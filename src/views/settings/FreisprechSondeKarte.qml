import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The hands-free probe on the tester page: a button that starts a 20-second run, what it does, and
// its report once there is one. The probe lives as long as the card.
Column {
    id: card

    required property TesterPageModel model
    property var sonde: null

    spacing: 6
    Component.onCompleted: card.sonde = card.model.makeProbe(card)

    ZVSettingsRow {
        objectName: "row-freisprechSonde"
        width: card.width
        title: qsTr("Freisprech-Sonde")

        ZVButton {
            objectName: "probeButton"
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            text: qsTr("Sonde starten (20 s)")
            enabled: card.sonde !== null && !card.sonde.laeuft
            onClicked: card.sonde.starten()
        }
    }

    ZVGroupNote {
        width: card.width
        text: qsTr("Lauscht 20 s lang auf dem Gerät auf „Stopp“, „Weiter“ und „Antworten“, während ein Testtext vorgelesen wird.")
              + " " + qsTr("Zeigt auch, ob Kopfhörer dabei ins Freisprech-Profil wechseln.")
    }

    TextEdit {
        objectName: "probeReport"
        visible: card.sonde !== null && card.sonde.bericht !== ""
        width: card.width
        text: card.sonde ? card.sonde.bericht : ""
        textFormat: TextEdit.PlainText
        leftPadding: 12
        rightPadding: 12
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: ZVEnv.palette.color(ZVTextStyles.caption.color)
        font.family: ZVTextStyles.caption.font.family
        font.pixelSize: ZVTextStyles.caption.font.pixelSize
    }
}
