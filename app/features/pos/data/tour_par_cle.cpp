#include "tour_par_cle.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <utility>

#include <QCoro/QCoroSignal>

// One run's place in its key's line: the next run waits for it alone, so
// it passes once and is heard once.
class TourParCleRelais : public QObject {
    Q_OBJECT
  public:
    bool passe = false;
  signals:
    void aPasse();
};

namespace TourParCle {
namespace {
// The last run taken under each key: the next one waits for it.
QHash<QString, QPointer<TourParCleRelais>> &derniers() {
    static QHash<QString, QPointer<TourParCleRelais>> lines;
    return lines;
}

int &nombre() {
    static int n = 0;
    return n;
}
} // namespace

Place::Place(QString cle, TourParCleRelais *relais) : m_cle(std::move(cle)), m_relais(relais) {}

Place::Place(Place &&other) noexcept
    : m_cle(std::move(other.m_cle)), m_relais(std::exchange(other.m_relais, nullptr)) {}

Place &Place::operator=(Place &&other) noexcept {
    if (this != &other) {
        passer();
        m_cle = std::move(other.m_cle);
        m_relais = std::exchange(other.m_relais, nullptr);
    }
    return *this;
}

Place::~Place() { passer(); }

void Place::passer() {
    TourParCleRelais *relais = std::exchange(m_relais, nullptr);
    if (!relais)
        return;
    relais->passe = true;
    --nombre();
    if (derniers().value(m_cle) == relais)
        derniers().remove(m_cle);
    emit relais->aPasse();
    relais->deleteLater();
}

QCoro::Task<Place> attendre(QString cle) {
    const QPointer<TourParCleRelais> avant = derniers().value(cle);
    auto *moi = new TourParCleRelais;
    derniers().insert(cle, moi);
    ++nombre();
    Place place(cle, moi);
    if (avant && !avant->passe) {
        co_await qCoro(avant.data(), &TourParCleRelais::aPasse);
    }
    co_return std::move(place);
}

int enCours() {
    return nombre();
}

} // namespace TourParCle

#include "tour_par_cle.moc"
