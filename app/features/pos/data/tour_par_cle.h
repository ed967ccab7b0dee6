#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

class TourParCleRelais;

// Runs that must follow one another for one key: two catalogue updates of
// one product's stock each read the stock, then write it whole, and side by
// side the second would write over the first's decrease. Each waits for the
// runs taken before it under its key, in the order taken; its turn passes
// on when its Place goes, however the run ends.
//
//   const TourParCle::Place tour = co_await TourParCle::attendre(cle);
namespace TourParCle {

class APP_EXPORT Place {
  public:
    Place() = default;
    Place(QString cle, TourParCleRelais *relais);
    Place(Place &&other) noexcept;
    Place &operator=(Place &&other) noexcept;
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;
    ~Place();

  private:
    void passer();
    QString m_cle;
    TourParCleRelais *m_relais = nullptr;
};

APP_EXPORT QCoro::Task<Place> attendre(QString cle);

// The runs that hold or wait for a turn, all keys together.
APP_EXPORT int enCours();

} // namespace TourParCle
