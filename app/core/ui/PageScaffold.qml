import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// A pushed page: an app bar with the title and a back arrow, then the
// content filling the rest. The app root calls back() for Escape, Alt+Left
// and the mouse's back button too, so a page that handles onBack handles
// them all.
Item {
    id: page
    property string title: ""
    // Only a page pushed on the navigation stack has somewhere to go back to;
    // one shown as a destination inside the main screen has none.
    property bool showBack: StackView.view !== null
    // "close" for pages that are left without a result (forms).
    property string backIcon: "arrow_back"
    default property alias content: body.data
    signal back()

    onBack: Navigator.pop()

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: AppTheme.appBarBackground

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                spacing: 4
                AppIconButton {
                    objectName: "backButton"
                    visible: page.showBack
                    iconName: page.backIcon
                    iconColor: AppColors.textPrimary
                    toolTip: page.backIcon === "close" ? "Fermer" : "Retour"
                    onClicked: page.back()
                }
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: page.showBack ? 0 : 12
                    text: page.title
                    // Titles may come from the back end (a guide's, a
                    // record's name): never read as markup, which could
                    // load images from anywhere.
                    textFormat: Text.PlainText
                    font: AppTheme.appBarTitle
                    color: AppColors.textPrimary
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppColors.border
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
