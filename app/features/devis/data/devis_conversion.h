#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "devis_record.h"

// Turning a quote into a reservation on the back end, once.
//
// The quote keeps the Idempotency-Key of its conversion from the first
// attempt on, stored before anything is sent: an attempt whose answer was
// lost (a cut connection, a time-out, the app killed) is sent again under
// the same key, and the back end answers with the reservation it already
// made. Once the back end has answered, the quote keeps the reservation's
// id and is marked converted; converting it again sends nothing. A second
// tap while one attempt runs is ignored.
//
// The request goes straight to the back end, never through the offline
// queue: offline, the conversion fails and says so.
class APP_EXPORT DevisConversion {
  public:
    enum class Issue {
        Converti,     // the back end made the reservation (or had made it)
        DejaConverti, // the quote already holds its reservation: nothing sent
        EnCours,      // another attempt for this quote is running: nothing sent
    };
    struct Resultat {
        Resultat() = default;
        Resultat(Issue i, Devis d) : issue(i), devis(std::move(d)) {}
        Issue issue = Issue::Converti;
        Devis devis;
    };

    // Throws the failure (ApiException, NetworkError...) of the request or
    // of the store; std::runtime_error with the French text when the quote
    // lacks a space or dates, or is no longer stored.
    static QCoro::Task<Resultat> convertir(QString account, QString devisId);

    // Whether the answer tells that nothing was made under the key (the
    // request was refused as it stood): the next attempt takes a new one.
    static bool refusSansEffet(int status);
};
