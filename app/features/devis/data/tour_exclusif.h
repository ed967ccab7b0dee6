#pragma once

#include <QSet>
#include <QString>

// A run that must not overlap another of its kind for the same key (a
// quote's conversion, an option's copy into the register): it takes the
// key's place among `occupes` when free, and frees it however the run ends.
//
//   static QSet<QString> conversions;
//   const TourExclusif tour(conversions, devisId);
//   if (!tour.pris())
//       co_return EnCours;
class TourExclusif {
  public:
    TourExclusif(QSet<QString> &occupes, QString cle)
        : m_occupes(occupes), m_cle(std::move(cle)), m_pris(!occupes.contains(m_cle)) {
        if (m_pris)
            m_occupes.insert(m_cle);
    }
    TourExclusif(const TourExclusif &) = delete;
    TourExclusif &operator=(const TourExclusif &) = delete;
    ~TourExclusif() {
        if (m_pris)
            m_occupes.remove(m_cle);
    }
    // False when another run holds the key: this one must do nothing.
    bool pris() const { return m_pris; }

  private:
    QSet<QString> &m_occupes;
    QString m_cle;
    bool m_pris;
};
