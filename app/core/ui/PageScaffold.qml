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
    // A form: once something was typed in it (AppTextField tells the page,
    // a field of another kind sets typedInput itself), leaving it by the
    // back arrow, Escape or Alt+Left asks before the input is thrown away.
    // A form that saved leaves with Navigator.pop(), which asks nothing.
    property bool asksBeforeDiscarding: false
    property bool typedInput: false
    // A form whose save runs says so: every way back is refused until the
    // answer came (Navigator.retourPermis), its arrow shown disabled.
    property bool saving: false

    onBack: {
        if (!Navigator.retourPermis(page))
            return
        if (asksBeforeDiscarding && typedInput) {
            discardLoader.active = true
            discardLoader.item.open()
        } else
            Navigator.pop()
    }

    // Built the first time it is needed: most pages never ask.
    Loader {
        id: discardLoader
        active: false
        sourceComponent: ConfirmDialog {
            objectName: "discardDialog"
            title: "Abandonner la saisie ?"
            message: "Ce que vous avez saisi sur cette page sera perdu."
            confirmText: "Abandonner"
            cancelText: "Continuer la saisie"
            destructive: true
            onAnswered: (yes) => {
                if (yes) {
                    page.typedInput = false
                    Navigator.pop()
                }
            }
        }
    }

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
                    enabled: !page.saving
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
