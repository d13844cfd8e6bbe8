import QtQuick

// Holds a popover that is made only when it is first presented, so a view with several
// popovers builds none of them before the user opens one. Once made it stays, and closes and
// opens again as usual. Give `popover` a component of the popover (bound to the same flag as
// `presented`, so it opens as it is made).
Loader {
    id: slot

    // The owner's flag the popover shows on.
    property bool presented: false
    property Component popover

    // Whether the popover has been made: from then on it stays.
    property bool made: false

    active: slot.presented || slot.made
    sourceComponent: slot.popover
    onLoaded: slot.made = true
}
