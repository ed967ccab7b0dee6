import QtQuick
import QtQuick.Controls
import Zelka.App

// Sign-in. From 900 px wide: a presentation panel beside a light form
// panel; below: one scrolling column. Both show the same form, so resizing
// keeps what was typed.
Item {
    id: screen
    objectName: "loginScreen"
    readonly property bool wide: width >= 900
    // Why the sign-in screen opened, when it was not by choice (an expired
    // session); shown in the error box until the next attempt.
    property string notice: ""

    SignInController {
        id: controller
        onSucceeded: Navigator.replace("MainScreen")
    }

    Component.onCompleted: if (notice !== "") controller.error = notice

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    // Only the layout of the current width is built (the other costs memory
    // and time at every start); the form moves into the slot of the one shown.
    Loader {
        id: layout
        anchors.fill: parent
        sourceComponent: screen.wide ? wideLayout : narrowLayout
    }

    // ---- narrow ----------------------------------------------------------
    Component {
        id: narrowLayout

        Flickable {
            readonly property Item slot: narrowSlot
            contentHeight: narrowColumn.implicitHeight + 64
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: narrowColumn
                readonly property real margin: screen.width > 720 ? (screen.width - 440) / 2 : 24
                x: margin
                y: 40
                width: screen.width - 2 * margin

                AppLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 72
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 14
                    text: "Zelka Ridad"
                    font: AppTheme.titleLarge
                    color: AppColors.textPrimary
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 4
                    text: "Gérez vos espaces événementiels"
                    font: AppTheme.bodyMedium
                    color: AppColors.textMuted
                }
                Label {
                    textFormat: Text.PlainText
                    topPadding: 32
                    text: "Connexion"
                    font: AppTheme.displayMedium
                    color: AppColors.textPrimary
                }
                Item {
                    width: parent.width
                    height: 16
                }
                Item {
                    id: narrowSlot
                    width: parent.width
                    implicitHeight: form.parent === narrowSlot ? form.implicitHeight : 0
                }
            }
        }
    }

    // ---- wide ------------------------------------------------------------
    Component {
        id: wideLayout

        Item {
            readonly property Item slot: wideSlot

            LoginShowcase {
                id: showcase
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: screen.width * 5 / 9
            }

            Rectangle {
                anchors.left: showcase.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                color: "white" // light whatever the theme

                Flickable {
                    anchors.fill: parent
                    contentHeight: Math.max(height, wideColumn.implicitHeight + 64)
                    clip: true

                    Column {
                        id: wideColumn
                        width: Math.min(400, parent.width - 48)
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(32, (parent.height - implicitHeight) / 2)

                        Label {
                            textFormat: Text.PlainText
                            text: "Bon retour"
                            font: AppTheme.displayMedium
                            color: "#0A0A0F"
                        }
                        Label {
                            textFormat: Text.PlainText
                            topPadding: 4
                            text: "Connectez-vous à votre espace"
                            font: AppTheme.bodyLarge
                            color: "#666680"
                        }
                        Item {
                            width: parent.width
                            height: 24
                        }
                        Item {
                            id: wideSlot
                            width: parent.width
                            implicitHeight: form.parent === wideSlot ? form.implicitHeight : 0
                        }
                    }
                }
            }
        }
    }

    LoginForm {
        id: form
        // Kept by the screen: a layout going away only lets go of it.
        parent: layout.item ? layout.item.slot : screen
        width: parent ? parent.width : 0
        wide: screen.wide
        busy: controller.busy
        error: controller.error
        onSubmit: (identifier, password, stay) => controller.submit(identifier, password, stay)
        onRegister: Navigator.push("RegisterScreen")
        onInvite: Navigator.push("InvitationScreen")
        onPrivacy: Navigator.push("PrivacyPolicyScreen")
        onTerms: Navigator.push("TermsScreen")
    }
}
