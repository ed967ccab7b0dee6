pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// The roles to choose from for one member, the current one marked.
BottomSheet {
    id: sheet
    objectName: "roleSheet"

    property var member: ({})

    signal chosen(string id, string role)

    function openFor(m) {
        member = m
        open()
    }

    title: "Modifier le rôle de " + (member.nom || "")

    Column {
        width: parent.width
        Repeater {
            model: TeamUi.roles()
            ItemDelegate {
                id: row
                required property var modelData
                readonly property bool current: modelData.key === sheet.member.roleName
                objectName: "role_" + modelData.key
                Accessible.name: modelData.label
                width: parent.width
                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: row.modelData.label
                        font.family: AppTheme.bodyLarge.family
                        font.pixelSize: AppTheme.bodyLarge.pixelSize
                        font.bold: row.current
                        color: row.current ? AppColors.gold : AppColors.textPrimary
                    }
                    AppIcon { visible: row.current; name: "check"; size: 20; color: AppColors.gold }
                }
                onClicked: {
                    const id = sheet.member.id
                    sheet.close()
                    sheet.chosen(id, row.modelData.key)
                }
            }
        }
    }
}
