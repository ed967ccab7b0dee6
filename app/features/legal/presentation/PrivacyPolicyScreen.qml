import QtQuick
import Zelka.App

LegalScaffold {
    objectName: "privacyPolicyScreen"
    title: "Politique de confidentialité"
    sections: LegalTexts.privacy
}
