import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The first-run flow on screen: the page of the current step, made anew on every change of
// step, with the flow's hidden actions for the brand anchor on every page.
Item {
    id: container

    required property OnboardingFlowModel flow
    property string loadedStep: ""

    function reload() {
        if (container.loadedStep === container.flow.step && (page.item || container.flow.pageFile === ""))
            return;
        container.loadedStep = container.flow.step;
        if (container.flow.pageFile === "")
            page.source = "";
        else
            page.setSource("qrc:/qt/qml/ZelvanVoice/Views/" + container.flow.pageFile, container.flow.pageProperties());
    }

    OnboardingSecrets.actions: container.flow
    ZVEnv.requestedScheme: ZVEnv.Light
    Component.onCompleted: {
        container.flow.appeared();
        container.reload();
    }
    Component.onDestruction: container.flow.disappeared()

    Connections {
        function onStepChanged() {
            container.reload();
        }

        target: container.flow
    }

    Loader {
        id: page

        objectName: "OnboardingStepPage"
        anchors.fill: parent
    }
}
