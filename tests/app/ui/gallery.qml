// Every component of the kit on one page, in the theme in force: the test
// grabs it so the kit can be looked at as a whole.
Rectangle {
    id: page
    color: AppColors.background

    readonly property var iconNames: [
        "home", "point_of_sale", "calendar", "calendar_check", "building", "grid", "qr_scanner", "qr_code",
        "person", "person_add", "group", "wallet", "tools", "school", "funnel", "document", "cart_plus",
        "ticket", "clipboard", "receipt", "eye", "eye_off", "mail", "error", "warning", "info", "check",
        "close", "arrow_back", "chevron_right", "chevron_left", "cloud_off", "sync", "bell", "settings",
        "glass", "restaurant", "celebration", "room_service", "apps", "workspaces", "search", "add", "edit",
        "delete", "logout", "sun", "moon", "phone", "lock", "refresh", "star", "camera", "image", "upload",
        "link", "share", "print", "copy"]

    Row {
        x: 24
        y: 24
        spacing: 24

        Column {
            width: 420
            spacing: 16

            Label {
                text: "Kit d'interface"
                font: AppTheme.displayMedium
                color: AppColors.textPrimary
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 12
                    SectionTitle { text: "Connexion" }
                    AppTextField {
                        width: parent.width
                        label: "Email"
                        iconName: "mail"
                        text: "awa@maquis"
                        errorText: "Email invalide"
                    }
                    AppTextField {
                        width: parent.width
                        label: "Mot de passe"
                        iconName: "lock"
                        password: true
                        text: "motdepasse"
                    }
                    AppTextField {
                        width: parent.width
                        label: "Téléphone"
                        iconName: "phone"
                        placeholderText: "07 08 09 10 11"
                    }
                    AppButton { width: parent.width; text: "Se connecter"; busy: true }
                }
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 12
                    SectionTitle { text: "Boutons" }
                    Flow {
                        width: parent.width
                        spacing: 8
                        AppButton { text: "Encaisser"; iconName: "point_of_sale" }
                        AppButton { text: "Exporter"; variant: "outlined"; iconName: "upload" }
                        AppButton { text: "Plus tard"; variant: "text" }
                        AppButton { text: "Supprimer"; variant: "danger"; iconName: "delete" }
                        AppButton { text: "Désactivé"; enabled: false }
                    }
                    SectionTitle { text: "Filtres" }
                    ChipGroup {
                        width: parent.width
                        multiple: true
                        model: [{ key: "bar", label: "Bar", icon: "glass" },
                                { key: "resto", label: "Restaurant", icon: "restaurant" },
                                { key: "club", label: "Boîte", icon: "celebration" },
                                { key: "hotel", label: "Hôtel", icon: "room_service" }]
                        selectedKeys: ["bar", "club"]
                    }
                }
            }
        }

        Column {
            width: 380
            spacing: 16

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    SectionTitle { text: "Icônes" }
                    Grid {
                        columns: 10
                        spacing: 4
                        Repeater {
                            model: page.iconNames
                            Item {
                                width: 30
                                height: 30
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: modelData
                                    size: 22
                                    color: index % 7 === 0 ? AppColors.gold : AppColors.textPrimary
                                }
                            }
                        }
                    }
                }
            }

            AppCard {
                width: parent.width
                height: 290
                ErrorView {
                    anchors.fill: parent
                    title: "Erreur de chargement"
                    message: "Le serveur ne répond pas. Vérifiez la connexion puis réessayez."
                }
            }

            AppCard {
                width: parent.width
                height: 130
                LoadingState {
                    anchors.fill: parent
                    caption: "Chargement des ventes…"
                }
            }
        }
    }

    DatePickerDialog {
        objectName: "datePicker"
        modal: false
        closePolicy: Popup.NoAutoClose
        x: 872
        y: 24
        selectedDate: new Date(2026, 11, 14)
        minimumDate: new Date(2026, 11, 3)
        maximumDate: new Date(2026, 11, 24)
    }

    TimePickerDialog {
        objectName: "timePicker"
        modal: false
        closePolicy: Popup.NoAutoClose
        x: 1216
        y: 24
        hour: 18
        minute: 30
    }

    SnackBar {
        objectName: "snackBar"
        anchors.horizontalCenterOffset: -190
    }
}
