import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// A multi-line text field at a fixed height on a glass or document surface; its text scrolls
// inside it. Over the top-leading corner, while it is empty, the placeholder in the body style.
FocusScope {
    id: root

    enum Surface {
        Glass,
        Document
    }

    property int surface: OnboardingTryField.Glass
    property alias text: area.text
    property string placeholderText
    // Tab and Shift-Tab move the focus to the next or previous control, as in a form, instead of
    // typing a tab.
    property bool tabMovesFocus: false
    // The user changed the text (typing, pasting, deleting).
    signal textEdited

    implicitWidth: 320
    implicitHeight: 120
    activeFocusOnTab: root.tabMovesFocus

    function moveFocus(event, forward) {
        if (!root.tabMovesFocus) {
            event.accepted = false
            return
        }
        // The next control outside the field.
        const inside = item => {
            for (let at = item; at; at = at.parent) {
                if (at === root)
                    return true
            }
            return false
        }
        let next = area.nextItemInFocusChain(forward)
        for (let i = 0; next && inside(next) && i < 8; ++i)
            next = next.nextItemInFocusChain(forward)
        if (next && !inside(next))
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    ZVMaterial {
        id: surface

        // The material draws its surface inside its margin (room for the shadow).
        anchors.fill: parent
        anchors.margins: -surface.margin
        kind: root.surface === OnboardingTryField.Document ? ZVMaterial.Document : ZVMaterial.Material
        style: ZVMaterial.Control
        radius: 12
    }

    Flickable {
        id: flick

        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: area.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        T.TextArea.flickable: T.TextArea {
            id: area

            objectName: "TryFieldArea"
            focus: true
            wrapMode: TextEdit.Wrap
            topPadding: 8
            bottomPadding: 8
            leftPadding: 13
            rightPadding: 13
            font: ZVTextStyles.body.font
            color: ZVEnv.palette.zvTextPrimary
            selectionColor: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g,
                                    ZVEnv.palette.zvAccent.b, 0.3)
            selectedTextColor: ZVEnv.palette.zvTextPrimary
            onTextChanged: if (area.activeFocus)
                               root.textEdited()
            Keys.onTabPressed: event => root.moveFocus(event, true)
            Keys.onBacktabPressed: event => root.moveFocus(event, false)
        }
    }

    ZVText {
        x: 13
        y: 8
        width: root.width - 26
        textStyle: ZVTextStyles.body
        color: ZVEnv.palette.zvTextPlaceholder
        text: root.placeholderText
        visible: area.length === 0 && !area.preeditText
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
