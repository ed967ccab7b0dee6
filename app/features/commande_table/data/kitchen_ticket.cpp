/*
 * Turns an order record into a one-page PDF in two passes. The record is first copied into a plain
 * struct, then a drawing callback lays that struct out from top to bottom. The canvas carries the
 * vertical position from one block to the next, so a helper that draws into its own rectangles has
 * to move that position on itself once it is done.
 */
#include "kitchen_ticket.h"

#include "core/services/documents/pdf_canvas.h"
#include "menu_commande.h"

namespace {
constexpr double kMargin = 8;
const QColor kGrey(158, 158, 158);

TextStyle style(double size, bool bold = false, Qt::Alignment align = Qt::AlignLeft) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.align = align;
    return s;
}

void rule(PdfCanvas &canvas) {
    canvas.rule(Qt::black, 1, 4);
}

// An indented text of a line (its options, its note).
void indented(PdfCanvas &canvas, const QString &text) {
    // The text is measured and drawn at the same reduced width. If the two differed, it could wrap
    // to more lines than the height reserved for it and run into the next block.
    constexpr double kIndent = 12;
    const QRectF area = canvas.content();
    const TextStyle s = style(9.5);
    const double height = canvas.measure(text, s, area.width() - kIndent).height();
    canvas.textIn(QRectF(area.left() + kIndent, canvas.y(), area.width() - kIndent, height), text, s);
    canvas.skip(height);
}

// The reference at the left, the moment at the right, on one row.
void row(PdfCanvas &canvas, const QString &left, const QString &right) {
    const QRectF area = canvas.content();
    const TextStyle s = style(9);
    // The right text is measured first, within at most half the row, and the left text gets the
    // rest less a gap of 6. With a content width of 200 and a right text 60 wide, rightWidth is 61
    // and leftWidth is 133.
    const double rightWidth = canvas.measure(right, s, area.width() / 2).width() + 1;
    const double leftWidth = area.width() - rightWidth - 6;
    // Either side may wrap, so the row is as high as the taller one. Both are drawn at the same y,
    // and the position moves only once, after the second.
    const double height =
        qMax(canvas.measure(left, s, leftWidth).height(), canvas.measure(right, s, rightWidth).height());
    canvas.textIn(QRectF(area.left(), canvas.y(), leftWidth, height), left, s);
    canvas.textIn(QRectF(area.right() - rightWidth, canvas.y(), rightWidth, height), right,
                  s.withAlign(Qt::AlignRight));
    canvas.skip(height);
}

// What the ticket shows, read before drawing so a field of another type
// fails before any page is made.
struct Contenu {
    QString reference;
    // The raw code, which decides whether a place is printed; modeLigne is the wording that is
    // printed.
    QString mode;
    QString modeLigne;
    QString zone;
    QString adresse;
    // Filled by position in lire(), so the order of the fields matters: the last three are all
    // strings, and swapping two of them would still compile.
    struct Ligne {
        int quantite;
        QString nom;
        QString options;
        QString note;
    };
    QList<Ligne> lignes;
    QString note;
    QString clientNom;
    QString clientTel;
};

Contenu lire(const QVariantMap &commande) {
    using namespace MenuCommande;
    Contenu c;
    c.reference = texteOuVide(commande, QStringLiteral("reference"));
    c.mode = modeRetrait(commande);
    c.modeLigne = modeTicketLabel(commande);
    c.zone = texteOuVide(commande, QStringLiteral("zoneLivraison"));
    c.adresse = texteOuVide(commande, QStringLiteral("adresseLivraison"));
    // This loop neither sorts nor merges: two entries for the same dish give two lines on the
    // ticket.
    for (const QVariant &item : lignes(commande)) {
        const QVariantMap ligne = item.toMap();
        c.lignes.append({quantite(ligne), texteOuVide(ligne, QStringLiteral("nomProduit")),
                         texteOuVide(ligne, QStringLiteral("optionsTexte")),
                         texteOuVide(ligne, QStringLiteral("note"))});
    }
    c.note = texteOuVide(commande, QStringLiteral("note"));
    c.clientNom = texteOuVide(commande, QStringLiteral("clientNom"));
    c.clientTel = texteOuVide(commande, QStringLiteral("clientTel"));
    return c;
}
} // namespace

QByteArray KitchenTicket::build(const QVariantMap &commande, const QString &espaceNom,
                                const QDateTime &moment) {
    const Contenu c = lire(commande);
    // Converted first, so a moment given in UTC as 12:30 prints as 14:30 on a machine set two
    // hours ahead.
    const QString quand = moment.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
    PdfPageFormat format = PdfPageFormat::receipt80mm(kMargin);
    format.fitHeight = true;
    // The callback holds the locals by reference, so it may run only while this call is still
    // under way.
    return buildPdf(
        format,
        [&](PdfCanvas &canvas) {
            canvas.text(espaceNom, style(13, true, Qt::AlignHCenter));
            canvas.text(QStringLiteral("TICKET CUISINE"), style(9, false, Qt::AlignHCenter));
            canvas.skip(4);
            row(canvas, c.reference, quand);
            rule(canvas);
            canvas.text(c.modeLigne, style(15, true));
            // Only a delivery leaves with a place; a take-away never prints one.
            if (c.mode == u"LIVRAISON") {
                // Zone and address are tested separately, so either can print without the other.
                if (!c.zone.isEmpty())
                    canvas.text(QStringLiteral("Zone : ") + c.zone, style(10));
                if (!c.adresse.isEmpty())
                    canvas.text(c.adresse, style(10));
            }
            rule(canvas);
            for (const Contenu::Ligne &ligne : c.lignes) {
                canvas.text(QString::number(ligne.quantite) + QStringLiteral(" x  ") + ligne.nom,
                            style(12, true));
                if (!ligne.options.isEmpty())
                    indented(canvas, ligne.options);
                if (!ligne.note.isEmpty())
                    indented(canvas, QStringLiteral("Note : ") + ligne.note);
                // The gap comes after the options and the note, which keeps them visually attached
                // to their own dish.
                canvas.skip(5);
            }
            rule(canvas);
            if (!c.note.isEmpty())
                canvas.text(QStringLiteral("Note commande : ") + c.note, style(9.5));
            if (!c.clientNom.isEmpty())
                canvas.text(QStringLiteral("Client : ") + c.clientNom, style(9.5));
            if (!c.clientTel.isEmpty())
                canvas.text(QStringLiteral("Tel : ") + c.clientTel, style(9.5));
            canvas.skip(6);
            canvas.text(QStringLiteral("Zelka Ridad"), style(8).withColor(kGrey).withAlign(Qt::AlignHCenter));
        },
        QStringLiteral("Ticket cuisine ") + c.reference);
}
