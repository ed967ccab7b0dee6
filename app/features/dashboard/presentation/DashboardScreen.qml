import QtQuick
import QtQuick.Controls
import Zelka.App

// The owner's home ("Accueil"): the loading view, the error view, the
// welcome view of an organisation without a space, or the dashboard page.
// A reload keeps the view on screen until its result is in.
Item {
    id: screen
    objectName: "dashboardScreen"

    DashboardModel {
        id: dashboardModel
        objectName: "dashboardModel"
        // Hidden behind another destination or a page pushed over the main
        // screen, and back: the figures are read again.
        shown: screen.visible
        onChooseSpace: espaces => chooser.openWith(espaces)
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (dashboardModel.view) {
            case "page": return pageView
            case "welcome": return welcomeView
            case "error": return errorView
            default: return loadingView
            }
        }
    }

    Component {
        id: loadingView
        DashboardLoadingView { onRetry: dashboardModel.refresh() }
    }
    Component {
        id: errorView
        ErrorView {
            objectName: "dashboardError"
            iconName: "wifi_off"
            title: dashboardModel.errorTitle
            message: "Vérifiez votre connexion et réessayez."
            onRetry: dashboardModel.refresh()
        }
    }
    Component {
        id: welcomeView
        DashboardWelcomeView { dash: dashboardModel }
    }
    Component {
        id: pageView
        DashboardPage { dash: dashboardModel }
    }

    SpaceChooserSheet {
        id: chooser
        onChosen: espace => dashboardModel.openMenuHub(espace)
    }
}
