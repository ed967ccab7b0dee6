import QtQuick
import QtQuick.Controls
import Zelka.App

// A destination whose screen is not part of this version yet, titled in its
// app bar. Pushed, it has its back arrow like every page; shown as a main
// destination, none.
PageScaffold {
    id: page
    objectName: "placeholderPage"

    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Bientôt disponible"
        color: AppColors.textMuted
    }
}
