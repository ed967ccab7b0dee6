#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// Waivers ("Décharge") and manual receipts ("Reçu"): their content, the
// A4 PDF made of it, and the waiver templates. A document the back end
// registered carries a verification block at the foot of each page: the QR
// code of the address it returned, "Document authentique" and the code.
enum class DocType { decharge, recu };

APP_EXPORT QString labelOf(DocType type);
APP_EXPORT std::optional<DocType> docTypeFrom(const QString &name);

struct APP_EXPORT DocumentData {
    DocType type = DocType::decharge;
    QString numero;
    QDateTime date;
    QString lieu;
    QString nom;
    std::optional<QString> telephone;
    std::optional<double> montant;
    QString objet;
    std::optional<QString> modePaiement;
    std::optional<QString> responsable;
    std::optional<QString> numeroPiece;
    std::optional<QString> texte;
    QByteArray signatureClient; // PNG, empty when none
    QByteArray signatureResponsable;
    QByteArray pieceRecto; // a photo, empty when none
    QByteArray pieceVerso;
    std::optional<QString> code;
    std::optional<QString> url;
};

namespace ZelkaDocumentPdf {
// The body: the waiver's own text when it has one, else the default
// sentence of its kind.
APP_EXPORT QString corps(const DocumentData &data);
// "Décharge — DEC-250114-1530".
APP_EXPORT QString titre(const DocumentData &data);
// "décharge_DEC-250114-1530.pdf".
APP_EXPORT QString nomFichier(const DocumentData &data);
// Whether the page carries the verification block: only with an address.
APP_EXPORT bool aBlocVerification(const DocumentData &data);
// The PDF's bytes. Nothing of its texts is ever cut: content longer than
// a page goes on over the next ones, each with the document's number,
// "Page 2/3" and the verification block. Throws DocumentError.
APP_EXPORT QByteArray generate(const DocumentData &data);
} // namespace ZelkaDocumentPdf

// "DEC-250114-1530": the kind, then the local date and time to the minute.
APP_EXPORT QString numeroDocument(DocType type, const QDateTime &now);

struct APP_EXPORT DechargeTemplate {
    QString titre;
    QString texte;
};
namespace DechargeTemplates {
APP_EXPORT const QList<DechargeTemplate> &all();
// The template with its blanks filled; a blank field leaves the dotted
// line to fill by hand ("le responsable" for the signatory).
APP_EXPORT QString fill(const QString &texte, const QString &client, const QDateTime &date,
                        const QString &montant, const QString &objet, const QString &responsable);
} // namespace DechargeTemplates
