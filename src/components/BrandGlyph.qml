import QtQuick
import ZelvanVoice.Components

// The product's symbol in a square of `size`, in `color`.
ZVIconView {
    source: ":/zv/artwork/BrandSymbol.svg"
    width: size
    height: size
}
