import QtQuick
import ZelvanVoice.Components

// Content on the document surface with corner radius 24.
ZVDocumentSurface {
    cornerRadius: 24
}
