import QtQuick
import QtQuick.Window
import Tarvi.Ui

// The application window. The shell (home screen chosen by the connection state) lives here.
Window {
    id: root
    objectName: "kds_app_window"
    width: 1280
    height: 800
    visible: true
    title: "Tarvi KDS · Écran Cuisine"
    color: TarviSurfaceTokens.pairingBackground

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            objectName: "kds_app_title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tarvi KDS"
            color: TarviSurfaceTokens.textPrimary
            font.pixelSize: 40
            font.weight: Font.Bold
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Écran cuisine tactile multi-stations synchronisé en temps réel avec la caisse principale."
            color: TarviSurfaceTokens.textSecondary
            font.pixelSize: 18
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 4
            radius: 2
            color: TarviSurfaceTokens.accent
        }
    }
}
