#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include "app_export.h"

class DocumentJob;
#include <QQuickItem>

// The paper of a reservation: the rental contract (A4, with the tenant's
// signature when there is one) and the invoice, made from the reservation
// map as the back end gives it (or any map of that shape: a quote reshaped
// as a reservation), and the export sheet that prints, shares or
// summarises them. Nothing is kept.
//
// A missing key prints its fallback; a value of the wrong kind (a "client"
// that is not an object, an amount that is not a number...) fails the
// generation with DocumentError naming the key.
class APP_EXPORT ReservationPdfGenerator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit ReservationPdfGenerator(QObject *parent = nullptr) : QObject(parent) {}

    // The contract between the lessor `nom` and the client. It continues on
    // further pages when its text is long; the signatures close it at the
    // foot of its last page. `signaturePng`: the tenant's signature image.
    static QByteArray generateContrat(const QVariantMap &reservation, const QString &nom,
                                      const QByteArray &signaturePng = QByteArray());
    static QByteArray generateFacture(const QVariantMap &reservation);

    // The WhatsApp text that goes with a document titled `title`.
    static QString whatsAppSummary(const QVariantMap &reservation, const QString &title);
    // "VUZ-2025-001" → "FAC-2025-001".
    static QString invoiceNumber(const QString &reference);

    // `prefix` + the reference in lower case ("resa" without one) + ".pdf",
    // made safe as a file name: references come from the back end.
    Q_INVOKABLE static QString fileName(const QString &prefix, const QVariantMap &reservation);

    // Documents waiting for the export sheet: generated when it opens.
    // Parentless, so JavaScript owns a new job (the collector frees it if it
    // is never shown) until showExportSheet gives it to a screen.
    Q_INVOKABLE static DocumentJob *contrat(const QVariantMap &reservation, const QString &nom,
                                            const QByteArray &signaturePng = QByteArray());
    Q_INVOKABLE static DocumentJob *facture(const QVariantMap &reservation);

    // Opens the document export sheet over `context` for the document made
    // by `generator`; its WhatsApp row sends the summary of `reservation`.
    Q_INVOKABLE static void showExportSheet(QQuickItem *context, DocumentJob *generator, const QString &title,
                                            const QString &fileName, const QVariantMap &reservation);
};

// The lessor named in contracts: the signed-in user's "nom", or
// "Propriétaire" when it cannot be read (silently). One request at a time.
class APP_EXPORT LessorNameRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit LessorNameRequest(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    // Ignored while a request runs.
    Q_INVOKABLE void fetch();
    void finish(const QString &nom);

  signals:
    void busyChanged();
    void ready(const QString &nom);

  private:
    bool m_busy = false;
};
