import QtQuick
import Zelka.App

LegalScaffold {
    objectName: "termsScreen"
    title: "Conditions d'utilisation"
    sections: LegalTexts.terms
}
