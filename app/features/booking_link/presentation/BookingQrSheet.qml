import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A booking link's QR code, and the A5 poster made of it to share or print.
// Starts afresh at each opening.
BottomSheet {
    id: sheet
    objectName: "bookingQrSheet"

    property string url: ""
    property string spaceName: ""

    maxHeightRatio: 1

    function openFor(linkUrl, name) {
        url = linkUrl
        spaceName = name
        titleField.text = "Réservation en ligne"
        phoneField.text = ""
        open()
    }

    onClosed: {
        titleField.text = ""
        phoneField.text = ""
    }

    BookingPosterMaker {
        id: maker
        // A poster finished after the sheet was closed is not pushed on
        // the user.
        onShareReady: (path) => { if (sheet.visible) documentShare.openFor(path, "Affiche de réservation — " + sheet.spaceName) }
        onPrintReady: (path) => { if (sheet.visible) Documents.print(path, "Document") }
        onFailed: (text) => { if (sheet.visible) Shell.showSnack("Erreur : " + text, 4000, true) }
    }

    ShareSheet { id: documentShare }

    Label {
        objectName: "qrSheetTitle"
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "QR de réservation — " + sheet.spaceName
        font.family: AppTheme.titleMedium.family
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.bold: true
        color: AppColors.textPrimary
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "À afficher à l'entrée. Toutes les réservations passent par ce QR ou ce numéro."
        font: AppTheme.bodyMedium
        color: AppColors.textMuted
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 170 + 24
        height: width
        radius: 14
        color: "white"
        QrImage {
            objectName: "bookingQrImage"
            anchors.centerIn: parent
            text: sheet.url
            size: 170
        }
    }

    AppTextField {
        id: titleField
        objectName: "posterTitle"
        width: parent.width
        label: "Titre de l'affiche"
        maximumLength: BookingShareUi.longestTitle
        helperText: BookingShareUi.longestTitle + " caractères au plus"
    }

    AppTextField {
        id: phoneField
        objectName: "posterPhone"
        width: parent.width
        label: "Numéro à appeler (propriétaire)"
        placeholderText: "Ex : 07 00 00 00 00"
        iconName: "phone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        maximumLength: BookingShareUi.longestPhone
        helperText: BookingShareUi.longestPhone + " caractères au plus"
    }

    Row {
        width: parent.width
        spacing: 12
        AppButton {
            objectName: "posterShareButton"
            width: (parent.width - parent.spacing) / 2
            height: 46
            variant: "outlined"
            iconName: "share"
            text: "Partager"
            enabled: !maker.busy
            onClicked: maker.make(sheet.url, sheet.spaceName, titleField.text, phoneField.text, true)
        }
        AppButton {
            objectName: "posterSaveButton"
            width: (parent.width - parent.spacing) / 2
            height: 46
            iconName: "download"
            text: "Télécharger"
            busy: maker.busy
            enabled: !maker.busy
            onClicked: maker.make(sheet.url, sheet.spaceName, titleField.text, phoneField.text, false)
        }
    }
}
