import QtQuick
import Zelka.App

// "Voir comme": asks first, then the desk asks the back end for the user's
// session, swaps it in and starts the app over as that user.
ConfirmDialog {
    id: dialog
    objectName: "viewAsDialog"
    property AdminDesk desk: null
    property string userId: ""
    property string name: ""
    confirmText: "Continuer"
    function ask(id, shownName) {
        userId = id
        name = shownName
        openWith("Voir comme cet utilisateur ?",
                 "Vous basculez dans la session de " + shownName
                 + " pendant 1 h (lecture de ce qu'il voit). Un bandeau rouge permet de revenir à tout moment.")
    }
    onAnswered: (yes) => { if (yes && desk) desk.viewAs(userId, name) }
}
