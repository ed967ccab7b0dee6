import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelka.App

// Checkout and what follows it, for the selling screen that holds it:
//
//   EncaissementFlow {
//       id: encaissement
//       onEncaisse: (vente, cle) => ...    // the sale is stored, the order emptied
//       onProduitsARelire: reloadProducts()
//   }
//   encaissement.ouvrir(caisse, serveur, commande, cle)   // "Encaisser"
//
// `commande` is the order's saved form and `cle` the order's uid in the
// registry of open orders: it stays locked from the confirmation until its
// sale is stored, in the same commit that takes the sold lines out of the
// order, so they are sold once. Then the receipt is offered (WhatsApp),
// then the ticket codes or the receipt sheet.
Item {
    id: flow

    signal encaisse(var vente, string cle)
    signal produitsARelire(string caisseId)

    function ouvrir(caisse, serveur, commande, cle) {
        if (encaissement.ouvrir(caisse, serveur || ({}), commande, cle))
            encaisserSheet.open()
        else if (encaissement.erreur !== "")
            Shell.showSnack(encaissement.erreur, 4000, true)
    }

    PosCheckout {
        id: encaissement
        onEncaisse: (vente, cle) => {
            encaisserSheet.close()
            flow.encaisse(vente, cle)
            encaissement.chercherTelephone(vente)
        }
        onApresVenteTermine: (caisseId) => flow.produitsARelire(caisseId)
        onTelephoneTrouve: (vente, telephone) => { if (flow.visible) whatsApp.openFor(vente, telephone) }
    }

    EncaisserSheet {
        id: encaisserSheet
        checkout: encaissement
        onMixteDemande: mixteSheet.openFor(encaissement.total)
    }

    PaiementMixteSheet {
        id: mixteSheet
        onValide: (parts) => encaissement.setMixte(parts)
    }

    WhatsAppRecuDialog {
        id: whatsApp
        onTermine: (vente) => {
            if ((vente.lignes || []).some(ligne => ligne.categorie === "ticket"))
                tickets.openFor(vente)
            else
                recuSheet.openFor(vente)
        }
    }

    TicketsSheet {
        id: tickets
        onVoirRecu: (vente) => recuSheet.openFor(vente)
    }

    RecuSheet { id: recuSheet }
}
