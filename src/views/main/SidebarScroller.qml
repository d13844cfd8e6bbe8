import QtQuick

// The view the sidebar's rows scroll in where its column is too short for them: where the rows
// stood, its foot 16 points above the sidebar's foot; it can be dragged while the rows take more
// than its height. The sidebar makes it when the rows first do not fit.
Flickable {
    id: view

    // The rows it scrolls, and the foot of the sidebar below them (given as it is made).
    property Item rows: null
    property Item foot: null

    objectName: "sidebarMainList"
    x: 10
    y: 133.2
    width: 212
    height: view.foot ? Math.max(0, view.foot.y - 16 - view.y) : 0
    contentHeight: view.rows ? view.rows.height : 0
    boundsBehavior: view.contentHeight > view.height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
}
