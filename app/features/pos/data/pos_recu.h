#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/services/documents/document_worker.h"
#include "pos_records.h"

// The customer's receipt of a sale: one page of an 80 mm roll, as long as
// its content, in the app's own Noto Sans (carried inside the app, so a
// receipt never waits for a font to download).
namespace PosRecuGenerator {
// Throws DocumentError.
APP_EXPORT QByteArray generate(const Vente &vente);
// `generate` for a worker thread (DocumentWorker::build), on its own copy of the sale.
APP_EXPORT DocumentWorker::Build job(const Vente &vente);
// "recu_<id>.pdf"
APP_EXPORT QString nomFichier(const Vente &vente);
// The last 8 characters of a longer id, else the whole id.
APP_EXPORT QString numero(const Vente &vente);
} // namespace PosRecuGenerator

// The receipt sheet: the PDF built at opening, off the UI thread, then
// shared as a file or printed through the print dialog.
class APP_EXPORT PosRecuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(bool pret READ pret NOTIFY changed)
  public:
    explicit PosRecuModel(QObject *parent = nullptr) : QObject(parent) {}
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    bool pret() const { return !m_pdf.isEmpty(); }

    // Builds the receipt of `vente` (a stored sale's map); `loading` until
    // it is ready.
    Q_INVOKABLE void charger(const QVariantMap &vente);
    // Writes "recu_<id>.pdf" to the private document folder; `fichierPret` tells where.
    Q_INVOKABLE void partager();
    Q_INVOKABLE void imprimer();
    Q_INVOKABLE void oublier();

  signals:
    void changed();
    void fichierPret(const QString &path);

  private:
    QCoro::Task<void> construire(quint64 generation, Vente vente);

    bool m_loading = false;
    quint64 m_generation = 0; // a receipt built for an earlier opening is dropped
    QString m_erreur;
    QByteArray m_pdf;
    QString m_nomFichier;
    QString m_id;
};
