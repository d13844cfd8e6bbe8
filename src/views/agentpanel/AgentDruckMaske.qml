import QtQuick
import QtQuick.Templates as T

// The hit area of a card's button: its own shape, and while it is held, the place where it stood
// when the press began. A card that grows above a held button (the recording line of the voice
// round, a hint) moves it away from under a resting pointer; the press still belongs to it, and
// a release where it stood acts on it, not on whatever moved in there.
QtObject {
    id: maske

    property T.AbstractButton ziel: null
    // Optional shape test in the button's coordinates: contains(point) → bool.
    property var form: null
    property bool gehalten: false
    property point druckOrt
    property Connections verfolgung: Connections {
        function onPressed() {
            if (!maske.ziel)
                return;
            maske.druckOrt = maske.ziel.mapToItem(null, 0, 0);
            maske.gehalten = true;
        }
        function onReleased() {
            maske.gehalten = false;
        }
        function onCanceled() {
            maske.gehalten = false;
        }

        target: maske.ziel
    }

    function contains(point: point): bool {
        if (!maske.ziel)
            return false;
        let p = point;
        if (maske.gehalten) {
            const jetzt = maske.ziel.mapToItem(null, 0, 0);
            p = Qt.point(point.x + jetzt.x - maske.druckOrt.x, point.y + jetzt.y - maske.druckOrt.y);
        }
        if (maske.form)
            return maske.form.contains(p);
        return p.x >= 0 && p.y >= 0 && p.x < maske.ziel.width && p.y < maske.ziel.height;
    }
}
