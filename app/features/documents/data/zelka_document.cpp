#include "zelka_document.h"

#include <QImage>
#include <cmath>

#include "core/services/documents/document_error.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "core/theme/formats.h"

namespace {
const QColor kAccent(0xFF, 0x66, 0x00);
const QColor kInk(0x0A, 0x0A, 0x0F);
const QColor kGrey(0x66, 0x66, 0x80);
const QColor kRule(0xDD, 0xDD, 0xEE);
const QString kDots = QStringLiteral("……………");

constexpr double kMargin = 32;
constexpr double kLabelColumn = 130;
constexpr double kSignatureWidth = 210;
constexpr double kSignatureLine = 180;
constexpr double kSignatureImageHeight = 46;
constexpr double kBlankSignature = 34;
constexpr double kPhotoWidth = 150;
constexpr double kPhotoHeight = 95;
constexpr double kQrSide = 56;
constexpr double kFramePadding = 10;

TextStyle style(double size, bool bold, QColor color, double spacing = 0) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.letterSpacing = spacing;
    return s;
}

QString dateText(const QDateTime &date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString filled(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

bool present(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}

struct Champ {
    QString label;
    QString value;
};

QList<Champ> champs(const DocumentData &d) {
    QList<Champ> rows{{QStringLiteral("Nom"), d.nom}};
    if (present(d.telephone))
        rows.append({QStringLiteral("Téléphone"), *d.telephone});
    if (present(d.numeroPiece))
        rows.append({QStringLiteral("N° pièce d'identité"), *d.numeroPiece});
    if (d.montant)
        rows.append({QStringLiteral("Montant"), Formats::money(*d.montant)});
    if (d.type == DocType::recu && d.modePaiement)
        rows.append({QStringLiteral("Mode de paiement"), *d.modePaiement});
    rows.append({d.type == DocType::recu ? QStringLiteral("Motif") : QStringLiteral("Objet"), d.objet});
    return rows;
}

// The photo cropped around its centre to the frame's proportions.
QImage covering(const QImage &photo, double width, double height) {
    if (photo.isNull())
        return photo;
    const double target = width / height;
    QRect crop = photo.rect();
    if (double(photo.width()) / photo.height() > target) {
        const int w = int(photo.height() * target);
        crop = QRect((photo.width() - w) / 2, 0, w, photo.height());
    } else {
        const int h = int(photo.width() / target);
        crop = QRect(0, (photo.height() - h) / 2, photo.width(), h);
    }
    return photo.copy(crop);
}

struct Layout {
    double headerHeight = 0;
    double numberRow = 0;
    double rows = 0;
    double photos = 0;
    double faitA = 0;
    double signatures = 0;
    double bottom = 0; // verification block, rule and footer
};

double signatureHeight(const PdfCanvas &c, const QString &caption, bool withImage) {
    return c.measure(caption, style(10, true, kInk), kSignatureWidth).height() + 6 +
           (withImage ? kSignatureImageHeight : kBlankSignature) + 0.8 + 3 +
           c.measure(QStringLiteral("Signature"), style(8, false, kGrey), kSignatureWidth).height();
}

void signature(PdfCanvas &c, double x, double y, const QString &caption, const QByteArray &png) {
    const TextStyle captionStyle = style(10, true, kInk);
    const double captionHeight = c.measure(caption, captionStyle, kSignatureWidth).height();
    c.textIn(QRectF(x, y, kSignatureWidth, captionHeight), caption, captionStyle);
    y += captionHeight + 6;
    const QImage image = png.isEmpty() ? QImage() : QImage::fromData(png);
    if (!image.isNull()) {
        const double scale = std::min(kSignatureLine / image.width(), kSignatureImageHeight / image.height());
        const double w = image.width() * scale;
        const double h = image.height() * scale;
        c.image(QRectF(x, y + (kSignatureImageHeight - h) / 2, w, h), image);
        y += kSignatureImageHeight;
    } else {
        y += kBlankSignature;
    }
    c.line(QPointF(x, y), QPointF(x + kSignatureLine, y), kRule, 0.8);
    y += 0.8 + 3;
    const TextStyle note = style(8, false, kGrey);
    c.textIn(QRectF(x, y, kSignatureWidth, c.measure(QStringLiteral("S"), note, kSignatureWidth).height()),
             image.isNull() ? QStringLiteral("Signature") : QStringLiteral("Signé électroniquement"), note);
}

void draw(PdfCanvas &c, const DocumentData &d, bool measureOnly = false, double *overflow = nullptr) {
    const QRectF page = c.content();
    const double width = page.width();
    const QString date = dateText(d.date);
    const TextStyle brand = style(18, true, Qt::white, 1.5);
    const TextStyle tagline = style(9, false, Qt::white);
    const TextStyle kind = style(16, true, Qt::white, 1.0);

    // 1. The header band.
    const double brandHeight = c.measure(QStringLiteral("ZELKA VOVAD"), brand, width).height();
    const double taglineHeight =
        c.measure(QStringLiteral("Gestion d'espaces événementiels"), tagline, width).height();
    const double bandHeight = 14 + brandHeight + taglineHeight + 14;
    double y = page.top();
    c.box(QRectF(page.left(), y, width, bandHeight), kAccent);
    c.textIn(QRectF(page.left() + 16, y + 14, width - 32, brandHeight), QStringLiteral("ZELKA VOVAD"), brand);
    c.textIn(QRectF(page.left() + 16, y + 14 + brandHeight, width - 32, taglineHeight),
             QStringLiteral("Gestion d'espaces événementiels"), tagline);
    c.textIn(QRectF(page.left() + 16, y, width - 32, bandHeight), labelOf(d.type).toUpper(),
             kind.withAlign(Qt::AlignRight));
    y += bandHeight + 18;

    // 2. Number and date.
    const TextStyle number = style(11, true, kInk);
    const double numberHeight = c.measure(QStringLiteral("N°"), number, width).height();
    c.textIn(QRectF(page.left(), y, width, numberHeight), QStringLiteral("N° ") + d.numero, number);
    c.textIn(QRectF(page.left(), y, width, numberHeight), QStringLiteral("Date : ") + date,
             style(10, false, kGrey).withAlign(Qt::AlignRight));
    y += numberHeight + 16;

    // What comes below the body, measured first so the body gives way.
    const TextStyle label = style(10, false, kGrey);
    const TextStyle value = style(10.5, true, kInk);
    const double valueWidth = width - kLabelColumn;
    const QList<Champ> rows = champs(d);
    double rowsHeight = 0;
    for (const Champ &row : rows) {
        rowsHeight += std::max(c.measure(row.label, label, kLabelColumn).height(),
                               c.measure(row.value, value, valueWidth).height()) +
                      8;
    }
    const bool photos = !d.pieceRecto.isEmpty() || !d.pieceVerso.isEmpty();
    const TextStyle photoHeading = style(9, true, kGrey, 0.5);
    const double photosHeight =
        photos ? 14 + c.measure(QStringLiteral("P"), photoHeading, width).height() + 6 + kPhotoHeight : 0;
    const QString faitA = QStringLiteral("Fait à ") + d.lieu + QStringLiteral(", le ") + date + u'.';
    const TextStyle plain = style(10, false, kInk);
    const double faitAHeight = c.measure(faitA, plain, width).height();
    const QString leftCaption =
        d.type == DocType::recu ? QStringLiteral("Le client") : QStringLiteral("Le déclarant");
    QString rightCaption = QStringLiteral("Pour Zelka Ridad");
    if (present(d.responsable))
        rightCaption += u'\n' + *d.responsable;
    const double signaturesHeight =
        std::max(signatureHeight(c, leftCaption, !d.signatureClient.isEmpty()),
                 signatureHeight(c, rightCaption, !d.signatureResponsable.isEmpty()));

    const TextStyle footer = style(8, false, kGrey).withAlign(Qt::AlignHCenter);
    const QString footerText = QStringLiteral("Document généré par Zelka Ridad · Zelka — Côte d'Ivoire");
    const double footerHeight = c.measure(footerText, footer, width).height();
    const bool verification = ZelkaDocumentPdf::aBlocVerification(d);
    const double columnWidth = width - 2 * kFramePadding - kQrSide - 12;
    const TextStyle authentic = style(10, true, kInk);
    const TextStyle scan = style(8, false, kGrey);
    const TextStyle codeStyle = style(9, true, kAccent);
    const QString scanText =
        verification ? QStringLiteral("Scannez le QR ou vérifiez sur ") + *d.url : QString();
    double columnHeight = 0;
    if (verification) {
        columnHeight = c.measure(QStringLiteral("Document authentique"), authentic, columnWidth).height() +
                       2 + c.measure(scanText, scan, columnWidth).height();
        if (d.code)
            columnHeight += c.measure(QStringLiteral("Code : ") + *d.code, codeStyle, columnWidth).height();
    }
    const double frameHeight = verification ? 2 * kFramePadding + std::max(kQrSide, columnHeight) : 0;
    const double bottomHeight = (verification ? frameHeight + 8 : 0) + 0.5 + 6 + footerHeight;

    // 3. The body. Nothing is ever cut: a document that would not hold on
    // its page is refused (the form says so before it is built).
    const TextStyle bodyStyle = [] {
        TextStyle s = style(10.5, false, kInk);
        s.lineGap = 3;
        return s;
    }();
    const double below = 18 + 0.5 + 14 + rowsHeight + photosHeight + 24 + faitAHeight + 40 + signaturesHeight;
    const QString body = ZelkaDocumentPdf::corps(d);
    const double bodyHeight = c.measure(body, bodyStyle, width).height();
    const double over = y + bodyHeight + below + 8 + bottomHeight - page.bottom();
    if (overflow)
        *overflow = over;
    if (measureOnly)
        return;
    if (over > 0.01)
        throw DocumentError(ZelkaDocumentPdf::messageTropLong(over));
    c.textIn(QRectF(page.left(), y, width, bodyHeight), body, bodyStyle);
    y += bodyHeight + 18;

    // 4. Rule.
    c.line(QPointF(page.left(), y), QPointF(page.right(), y), kRule, 0.5);
    y += 0.5 + 14;

    // 5. The fields.
    for (const Champ &row : rows) {
        const double h = std::max(c.measure(row.label, label, kLabelColumn).height(),
                                  c.measure(row.value, value, valueWidth).height());
        c.textIn(QRectF(page.left(), y, kLabelColumn, c.measure(row.label, label, kLabelColumn).height()),
                 row.label, label);
        c.textIn(QRectF(page.left() + kLabelColumn, y, valueWidth,
                        c.measure(row.value, value, valueWidth).height()),
                 row.value, value);
        y += h + 8;
    }

    // 6. The identity document.
    if (photos) {
        y += 14;
        const double headingHeight = c.measure(QStringLiteral("P"), photoHeading, width).height();
        c.textIn(QRectF(page.left(), y, width, headingHeight), QStringLiteral("PIÈCE D'IDENTITÉ"),
                 photoHeading);
        y += headingHeight + 6;
        double x = page.left();
        for (const QByteArray &bytes : {d.pieceRecto, d.pieceVerso}) {
            if (bytes.isEmpty())
                continue;
            const QRectF frame(x, y, kPhotoWidth, kPhotoHeight);
            c.image(frame, covering(QImage::fromData(bytes), kPhotoWidth, kPhotoHeight));
            c.box(frame, QColor(), kRule, 0.6);
            x += kPhotoWidth + 10;
        }
        y += kPhotoHeight;
    }

    // 7. Place and date.
    y += 24;
    c.textIn(QRectF(page.left(), y, width, faitAHeight), faitA, plain);
    y += faitAHeight + 40;

    // 8. Signatures.
    signature(c, page.left(), y, leftCaption, d.signatureClient);
    signature(c, page.right() - kSignatureWidth, y, rightCaption, d.signatureResponsable);

    // 10-11. At the foot of the page.
    double foot = page.bottom() - bottomHeight;
    if (verification) {
        const QRectF frame(page.left(), foot, width, frameHeight);
        c.box(frame, QColor(), kRule, 0.6, 8);
        const QRectF qr(frame.left() + kFramePadding, frame.top() + kFramePadding, kQrSide, kQrSide);
        c.qr(qr, QrCode::encode(*d.url), Qt::black);
        const double cx = qr.right() + 12;
        double cy = frame.top() + kFramePadding;
        const double h1 = c.measure(QStringLiteral("Document authentique"), authentic, columnWidth).height();
        c.textIn(QRectF(cx, cy, columnWidth, h1), QStringLiteral("Document authentique"), authentic);
        cy += h1 + 2;
        const double h2 = c.measure(scanText, scan, columnWidth).height();
        c.textIn(QRectF(cx, cy, columnWidth, h2), scanText, scan);
        cy += h2;
        if (d.code) {
            const QString codeText = QStringLiteral("Code : ") + *d.code;
            c.textIn(QRectF(cx, cy, columnWidth, c.measure(codeText, codeStyle, columnWidth).height()),
                     codeText, codeStyle);
        }
        foot += frameHeight + 8;
    }
    c.line(QPointF(page.left(), foot), QPointF(page.right(), foot), kRule, 0.5);
    foot += 0.5 + 6;
    c.textIn(QRectF(page.left(), foot, width, footerHeight), footerText, footer);
}
} // namespace

QString labelOf(DocType type) {
    return type == DocType::recu ? QStringLiteral("Reçu") : QStringLiteral("Décharge");
}

std::optional<DocType> docTypeFrom(const QString &name) {
    if (name == u"decharge")
        return DocType::decharge;
    if (name == u"recu")
        return DocType::recu;
    return std::nullopt;
}

namespace ZelkaDocumentPdf {

QString corps(const DocumentData &d) {
    if (d.texte && !d.texte->trimmed().isEmpty())
        return d.texte->trimmed();
    if (d.type == DocType::decharge) {
        QString text =
            QStringLiteral("Je soussigné(e) ") + d.nom +
            QStringLiteral(", reconnais par la présente avoir reçu / pris en charge ce qui est décrit "
                           "ci-dessous");
        if (d.montant)
            text += QStringLiteral(", pour un montant de ") + Formats::money(*d.montant);
        return text + QStringLiteral(", et décharge Zelka Ridad de toute responsabilité à ce sujet.");
    }
    QString text = QStringLiteral("Reçu de ") + d.nom + QStringLiteral(" la somme de ") +
                   (d.montant ? Formats::money(*d.montant) : QStringLiteral("—")) + u' ';
    if (d.modePaiement)
        text += u'(' + *d.modePaiement + u')';
    return text + QStringLiteral(" au titre de l'objet précisé ci-dessous.");
}

QString titre(const DocumentData &d) {
    return labelOf(d.type) + QStringLiteral(" — ") + d.numero;
}

QString nomFichier(const DocumentData &d) {
    return labelOf(d.type).toLower() + u'_' + d.numero + QStringLiteral(".pdf");
}

bool aBlocVerification(const DocumentData &d) {
    return d.url && !d.url->isEmpty();
}

double depassement(const DocumentData &data) {
    double over = 0;
    measurePdf(PdfPageFormat::a4(kMargin), [&](PdfCanvas &c) { draw(c, data, true, &over); });
    return over;
}

QString messageTropLong(double depassement) {
    // A line of the body, the text most likely to be long.
    const int lignes = qMax(1, int(std::ceil(depassement / 17)));
    return QStringLiteral("Trop long pour tenir sur une page : raccourcissez le texte ou l'objet "
                          "(environ %1 ligne%2 de trop).")
        .arg(lignes)
        .arg(lignes > 1 ? QStringLiteral("s") : QString());
}

QByteArray generate(const DocumentData &data) {
    const DocumentData copy = data;
    const PdfDrawing drawing = [copy](PdfCanvas &c) { draw(c, copy); };
    return buildPdf(PdfPageFormat::a4(kMargin), drawing, titre(data));
}

} // namespace ZelkaDocumentPdf

QString numeroDocument(DocType type, const QDateTime &now) {
    return (type == DocType::recu ? QStringLiteral("REC-") : QStringLiteral("DEC-")) +
           now.toString(QStringLiteral("yyMMdd-HHmm"));
}

namespace DechargeTemplates {

const QList<DechargeTemplate> &all() {
    static const QList<DechargeTemplate> templates{
        {QStringLiteral("Décharge de responsabilité"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir pris possession / la jouissance de ce qui fait "
             "l'objet de la présente ({objet}). Je décharge {responsable} ainsi que Zelka Ridad de toute "
             "responsabilité relative à d'éventuels dommages, pertes ou litiges constatés "
             "postérieurement. Fait pour servir et valoir ce que de droit, le {date}.")},
        {QStringLiteral("Réception de somme"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu la somme de {montant} au titre de : {objet}. "
             "La présente vaut décharge pour le versement effectué. Fait le {date}.")},
        {QStringLiteral("Restitution de caution"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu la somme de {montant} correspondant à la "
             "restitution de la caution versée pour {objet}. Je déclare n'avoir plus aucune réclamation "
             "à ce titre et décharge {responsable} de toute obligation s'y rapportant. Fait le {date}.")},
        {QStringLiteral("Remise de clés / de l'espace"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu ce jour les clés et l'accès à l'espace "
             "{objet}, en bon état. Je décharge {responsable} de la garde de l'espace et des clés à "
             "compter de la présente remise. Fait le {date}.")},
        {QStringLiteral("État des lieux / fin d'événement"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir restitué l'espace {objet} à l'issue de "
             "l'événement. Sous réserve du constat contradictoire, je décharge {responsable} de toute "
             "réclamation ultérieure. Fait le {date}.")},
        {QStringLiteral("Décharge libre"),
         QStringLiteral(
             "Je soussigné(e) {client} déclare, au titre de {objet} :\n\n[Rédigez ici les termes de la "
             "décharge…]\n\nFait le {date}.")},
    };
    return templates;
}

QString fill(const QString &texte, const QString &client, const QDateTime &date, const QString &montant,
             const QString &objet, const QString &responsable) {
    QString out = texte;
    out.replace(QStringLiteral("{client}"), filled(client, kDots));
    out.replace(QStringLiteral("{montant}"), filled(montant, kDots));
    out.replace(QStringLiteral("{objet}"), filled(objet, kDots));
    out.replace(QStringLiteral("{responsable}"), filled(responsable, QStringLiteral("le responsable")));
    out.replace(QStringLiteral("{date}"), dateText(date));
    return out;
}

} // namespace DechargeTemplates
