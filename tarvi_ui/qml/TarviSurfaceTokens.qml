pragma Singleton
import QtQuick

// Colour and surface constants shared by the screens that sit outside the board's palette
// (the pairing screen and the start-up window).
QtObject {
    readonly property color pairingBackground: "#090D14"
    readonly property color accent: "#D97706"
    readonly property color textPrimary: "#F8FAFC"
    readonly property color textSecondary: "#94A3B8"
}
