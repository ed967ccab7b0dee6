import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Registers with unfinished orders whose selling screen is closed, floating
// over every screen (under the sheets and dialogs, which it never covers)
// while someone is signed in, off the app bar, the side bar and the bottom
// bar (see BulleGeometrie). A tap
// reopens the register (or offers the choice); dropped on the target at
// the bottom, the bubble offers to hide itself or abandon those orders.
Item {
    id: layer
    objectName: "posBulleLayer"
    // No safe-area insets on a desktop window.
    readonly property real insetTop: 0
    readonly property real insetBottom: 0
    readonly property var sessions: PosSessions.bulle
    property bool dragging: false
    property point dragPos: Qt.point(0, 0)
    property bool surCible: false
    readonly property point place: dragging ? dragPos
                                            : PosSessions.placer(PosSessions.positionBulle, width, height, insetTop, insetBottom)
    readonly property point cible: Qt.point(width / 2, height - insetBottom - 56)

    // Takes no room and no taps when hidden; taps beside the bubble reach the screens below.
    visible: PosSessions.connecte && sessions.length > 0

    function ouvrir() {
        if (!Navigator.attached || sessions.length === 0)
            return
        if (sessions.length === 1)
            pousser(sessions[0])
        else
            choix.open()
    }

    // The register is checked first: one deleted, or not this account's,
    // does not reopen as if it still sold; its orders can only be abandoned.
    property var enVerification: null
    function pousser(s) {
        enVerification = s
        PosSessions.verifierCaisse(s.caisseId)
    }

    Connections {
        target: PosSessions
        function onCaisseVerifiee(caisseId, listee) {
            const s = layer.enVerification
            if (!s || s.caisseId !== caisseId)
                return
            layer.enVerification = null
            if (listee)
                Navigator.push("PosScreen", { caisse: s.caisse, serveur: s.serveur, title: s.nom })
            else
                disparue.ouvrir(s)
        }
    }

    ConfirmDialog {
        id: disparue
        objectName: "posBulleDisparue"
        property string caisseId: ""
        destructive: true
        confirmObjectName: "bulleDisparueAbandonner"
        // Short: the row of two buttons fits the narrowest window.
        confirmText: "Abandonner"
        function ouvrir(s) {
            caisseId = s.caisseId
            openWith("La caisse « " + s.nom + " » n'existe plus",
                     "Elle a été supprimée, ou n'est pas une caisse de ce compte : ses commandes ("
                     + s.resume + ") ne peuvent plus être encaissées. Abandonnez-les pour retirer "
                     + "la caisse flottante.")
        }
        onAnswered: (yes) => { if (yes) PosSessions.abandonner([caisseId]) }
    }

    function deposer() {
        const at = dragPos
        const dessus = surCible
        dragging = false
        surCible = false
        if (dessus)
            retirer.ouvrir(sessions)
        else
            PosSessions.poserBulle(at.x, at.y, width, height, insetTop, insetBottom)
    }

    // The close target, while a drag is under way.
    Rectangle {
        objectName: "posBulleCible"
        visible: layer.dragging
        width: 64
        height: 64
        radius: 32
        x: layer.cible.x - 32
        y: layer.cible.y - 32
        scale: layer.surCible ? 1.25 : 1
        color: layer.surCible ? AppColors.error : Qt.rgba(0, 0, 0, 0.54)
        border.color: "white"
        border.width: 1.5
        Behavior on scale { NumberAnimation { duration: 120 } }
        AppIcon { anchors.centerIn: parent; name: "close"; size: 26; color: "white" }
    }

    Item {
        id: bulle
        objectName: "posBulle"
        x: layer.place.x
        y: layer.place.y
        width: 62
        height: 80
        scale: layer.dragging ? 1.08 : 1
        Behavior on scale { NumberAnimation { duration: 120 } }

        Rectangle {
            id: disc
            width: 62
            height: 62
            radius: 31
            // A vertical gradient turned a quarter: it runs from the top left to the bottom right.
            rotation: -45
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(AppColors.gold, 1.25) }
                GradientStop { position: 1; color: Qt.darker(AppColors.gold, 1.2) }
            }
            border.color: "white"
            border.width: 2.5
        }
        AppIcon { anchors.centerIn: disc; name: "point_of_sale"; size: 28; color: "#1A1A1A" }
        Rectangle {
            objectName: "posBulleBadge"
            x: 62 - width + 6
            y: -4
            width: Math.max(22, badgeText.implicitWidth + 10)
            height: 22
            radius: 11
            color: "#E53935"
            border.color: "white"
            border.width: 1.5
            Label { textFormat: Text.PlainText; id: badgeText; anchors.centerIn: parent; text: PosSessions.bulleCommandes; color: "white"; font.bold: true; font.pixelSize: 12 }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: Math.max(parent.width, totalText.implicitWidth + 12)
            height: 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.87)
            Label { textFormat: Text.PlainText; id: totalText; objectName: "posBulleTotal"; anchors.centerIn: parent; text: PosSessions.bulleTotal; color: "white"; font.bold: true; font.pixelSize: 11 }
        }

        MouseArea {
            objectName: "posBulleZone"
            anchors.fill: parent
            property point depart
            property point origine
            preventStealing: true
            onPressed: (mouse) => {
                depart = mapToItem(layer, mouse.x, mouse.y)
                origine = Qt.point(bulle.x, bulle.y)
            }
            onPositionChanged: (mouse) => {
                const p = mapToItem(layer, mouse.x, mouse.y)
                const dx = p.x - depart.x
                const dy = p.y - depart.y
                if (!layer.dragging && Math.abs(dx) + Math.abs(dy) < 6)
                    return
                layer.dragPos = PosSessions.bornerBulle(origine.x + dx, origine.y + dy, layer.width, layer.height,
                                                        layer.insetTop, layer.insetBottom)
                layer.dragging = true
                layer.surCible = PosSessions.bulleSurCible(layer.dragPos.x, layer.dragPos.y, layer.width, layer.height,
                                                           layer.insetTop, layer.insetBottom)
            }
            onReleased: layer.dragging ? layer.deposer() : layer.ouvrir()
            onCanceled: { layer.dragging = false; layer.surCible = false }
        }
    }

    // Several registers wait: which one to reopen.
    BottomSheet {
        id: choix
        objectName: "posBulleChoix"
        title: "Caisses avec des commandes en cours"
        // A Column, not a layout: its rows come and go with the registers
        // while the sheet is closed, and a closed layout keeps the rows that
        // went until the window's next resize lays it out over them.
        Column {
            width: parent.width
            spacing: 0
            Repeater {
                model: layer.sessions
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "bulleCaisse_" + index
                    Accessible.name: modelData.nom
                    width: parent ? parent.width : 0
                    onClicked: { choix.close(); layer.pousser(modelData) }
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: "point_of_sale"; size: 22; color: AppColors.gold }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; text: modelData.nom; font.bold: true; color: AppColors.textPrimary }
                            Label { textFormat: Text.PlainText; text: modelData.resume; color: AppColors.textMuted; font.pixelSize: 12 }
                        }
                        AppIcon { name: "chevron_right"; size: 20; color: AppColors.textMuted }
                    }
                }
            }
        }
    }

    // Hide the bubble, or abandon the orders of the registers it showed.
    Popup {
        id: retirer
        objectName: "posBulleRetirer"
        property var ids: []
        property string texte: ""
        function ouvrir(sessions) {
            ids = sessions.map(s => s.caisseId)
            texte = "Commandes non encaissées : " + sessions.map(s => s.resume).join(" · ")
                  + ".\n\nMasquer : les commandes restent enregistrées dans « "
                  + sessions.map(s => s.nom).join(", ")
                  + " » et vous les retrouvez en rouvrant la caisse."
            open()
        }
        parent: Overlay.overlay
        modal: true
        Overlay.modal: ModalScrim {}
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width - 48, 560) : 560
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 24
        background: Rectangle { color: AppColors.card; radius: 20; border.color: AppColors.border }
        contentItem: ColumnLayout {
            spacing: 12
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Retirer la caisse flottante ?"; font: AppTheme.titleLarge; color: AppColors.textPrimary; wrapMode: Text.WordWrap }
            Label { Layout.fillWidth: true; text: retirer.texte; textFormat: Text.PlainText; color: AppColors.textMuted; wrapMode: Text.WordWrap }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 4
                layoutDirection: Qt.RightToLeft
                AppButton { objectName: "bulleMasquer"; variant: "text"; text: "Masquer"; font.bold: true; onClicked: { retirer.close(); PosSessions.masquer(retirer.ids) } }
                AppButton { objectName: "bulleAbandonner"; variant: "danger"; text: "Abandonner les commandes"; onClicked: { retirer.close(); PosSessions.abandonner(retirer.ids) } }
                AppButton { objectName: "bulleAnnuler"; variant: "text"; text: "Annuler"; onClicked: retirer.close() }
            }
        }
    }
}
