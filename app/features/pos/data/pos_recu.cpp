/*
 * Draws a sale as a PDF receipt on a narrow roll page and drives the sheet that shows, shares or
 * prints it. The drawing helpers work down one canvas, each leaving the cursor below what it drew,
 * so the order of calls in generate is the order on paper. charger turns the sale's map into a
 * Vente, and construire has a document worker build the PDF, keeping the result only if no later
 * charger or oublier has raised the generation. partager and imprimer work from the kept bytes and
 * do nothing while there are none.
 */
#include "pos_recu.h"

#include <QJsonObject>
#include <QPointer>

#include "core/api/api_exception.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_printer.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/shell.h"
#include "core/theme/formats.h"

namespace {
const QColor kInk(0x0A, 0x0A, 0x0F);
const QColor kGrey(0x66, 0x66, 0x80);
const QColor kOrange(0xFF, 0x66, 0x00);
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kRule(0xDD, 0xDD, 0xEE);
const QColor kWhite(0xFF, 0xFF, 0xFF);
// Millimetres to points, at 72 points to the inch: about 14.17.
constexpr double kMargin = 5 * 72 / 25.4; // 5 mm
constexpr double kRowGap = 6;             // between the two texts of a row

TextStyle style(double size, bool bold, QColor color, Qt::Alignment align = Qt::AlignLeft) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.align = align;
    return s;
}

// A text at the left end and one at the right end of the full width; the
// left one wraps in what the right one leaves.
void row(PdfCanvas &canvas, const QString &left, const TextStyle &leftStyle, const QString &right,
         const TextStyle &rightStyle) {
    const QRectF area = canvas.content();
    // The right text is measured first, against half the width, because the left column gets
    // whatever remains.
    const QSizeF rightSize = canvas.measure(right, rightStyle, area.width() / 2);
    // The extra point is slack beyond the measured width of the right text.
    const double rightWidth = rightSize.width() + 1;
    const double leftWidth = area.width() - rightWidth - kRowGap;
    // The taller text sets the height of the row. Both boxes start at the same canvas.y(), so the
    // cursor moves only once, after both are drawn.
    const double height = qMax(canvas.measure(left, leftStyle, leftWidth).height(), rightSize.height());
    canvas.textIn(QRectF(area.left(), canvas.y(), leftWidth, height), left, leftStyle);
    canvas.textIn(QRectF(area.right() - rightWidth, canvas.y(), rightWidth, height), right,
                  rightStyle.withAlign(Qt::AlignRight));
    canvas.skip(height);
}

void ruleWithGaps(PdfCanvas &canvas, double before, double after) {
    canvas.skip(before);
    canvas.rule(kRule, 0.5, 0);
    canvas.skip(after);
}

// The coloured box has to be painted before the texts, or it would cover them, so its height is
// worked out ahead from the measured titles.
void band(PdfCanvas &canvas) {
    TextStyle title = style(14, true, kWhite, Qt::AlignHCenter);
    title.letterSpacing = 1.5;
    const TextStyle subtitle = style(8, false, kWhite, Qt::AlignHCenter);
    const QRectF area = canvas.content();
    const double titleHeight = canvas.measure(QStringLiteral("ZELKA VOVAD"), title, area.width()).height();
    const double subHeight = canvas.measure(QStringLiteral("Caisse / POS"), subtitle, area.width()).height();
    const double top = canvas.y();
    // The 10 at each end matches the two skips of 10 below; change them together, or the box no
    // longer fits its texts.
    canvas.box(QRectF(area.left(), top, area.width(), 10 + titleHeight + subHeight + 10), kOrange);
    canvas.skip(10);
    canvas.text(QStringLiteral("ZELKA VOVAD"), title);
    canvas.text(QStringLiteral("Caisse / POS"), subtitle);
    canvas.skip(10);
}

void entete(PdfCanvas &canvas, const Vente &vente) {
    canvas.skip(8);
    canvas.text(QStringLiteral("REÇU N° ") + PosRecuGenerator::numero(vente), style(9, true, kInk, Qt::AlignHCenter));
    canvas.skip(3);
    canvas.text(vente.createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                style(8, false, kGrey, Qt::AlignHCenter));
    // The phone number is printed only beside a name: a sale with a number and no name shows
    // neither.
    if (!vente.clientNom.isEmpty()) {
        QString client = QStringLiteral("Client : ") + vente.clientNom;
        if (!vente.clientTel.isEmpty())
            client += QStringLiteral(" · ") + vente.clientTel;
        canvas.skip(3);
        canvas.text(client, style(8, true, kInk, Qt::AlignHCenter));
    }
}

void lignes(PdfCanvas &canvas, const Vente &vente) {
    for (const LigneVente &ligne : vente.lignes) {
        // The quantity is filled in first, so a "%1" inside a product name is not taken for a
        // place marker. Three units at 500 show 1500 on the right.
        row(canvas, QStringLiteral("%1x %2").arg(ligne.quantite).arg(ligne.nomProduit), style(9, false, kInk),
            Formats::money(ligne.prixUnitaire * ligne.quantite), style(9, true, kInk));
        canvas.skip(5);
    }
}

// The total printed is the stored one, not a sum of the lines; only the discount is worked out
// here, from the gross total.
void totaux(PdfCanvas &canvas, const Vente &vente) {
    if (vente.remise) {
        canvas.skip(4);
        row(canvas, QStringLiteral("Remise (%1)").arg(labelOf(motifRemiseLabels(), vente.remise->motif)),
            style(8, false, kGrey), QLatin1Char('-') + Formats::money(vente.remise->calculer(vente.totalBrut)),
            style(9, true, kGreen));
    }
    row(canvas, QStringLiteral("TOTAL"), style(11, true, kInk), Formats::money(vente.total), style(11, true, kOrange));
    canvas.skip(4);
    // Without split payments the sale's single mode is shown. With them modePaiement is ignored,
    // and each part gets its own row under "Mixte".
    if (vente.paiementsMixtes.isEmpty()) {
        row(canvas, QStringLiteral("Paiement"), style(8, false, kGrey), labelOf(modePaiementLabels(), vente.modePaiement),
            style(8, true, kInk));
        return;
    }
    row(canvas, QStringLiteral("Paiement"), style(8, false, kGrey), QStringLiteral("Mixte"), style(8, true, kInk));
    canvas.skip(3);
    for (const PaiementLigne &part : vente.paiementsMixtes) {
        row(canvas, QStringLiteral("  ") + labelOf(modePaiementLabels(), part.mode), style(7, false, kGrey),
            Formats::money(part.montant), style(7, true, kInk));
        canvas.skip(2);
    }
}

void pied(PdfCanvas &canvas) {
    canvas.text(QStringLiteral("Merci pour votre achat !"), style(9, true, kOrange, Qt::AlignHCenter));
    canvas.skip(3);
    canvas.text(QStringLiteral("Zelka Ridad"), style(7, false, kGrey, Qt::AlignHCenter));
}
} // namespace

// The file name and the PDF title keep the whole id, so two sales whose ids end alike still get
// different files.
QString PosRecuGenerator::numero(const Vente &vente) {
    return vente.id.size() > 8 ? vente.id.right(8) : vente.id;
}

QString PosRecuGenerator::nomFichier(const Vente &vente) {
    return QStringLiteral("recu_") + vente.id + QStringLiteral(".pdf");
}

QByteArray PosRecuGenerator::generate(const Vente &vente) {
    // The sale is only borrowed here, which holds because buildPdf hands back the finished bytes
    // before generate returns.
    const PdfDrawing draw = [&vente](PdfCanvas &canvas) {
        band(canvas);
        entete(canvas, vente);
        ruleWithGaps(canvas, 8, 6);
        lignes(canvas, vente);
        ruleWithGaps(canvas, 6, 6);
        totaux(canvas, vente);
        ruleWithGaps(canvas, 10, 8);
        pied(canvas);
    };
    return buildPdf(PdfPageFormat::receipt80mm(kMargin), draw, QStringLiteral("Reçu — ") + vente.id);
}

DocumentWorker::Build PosRecuGenerator::job(const Vente &vente) {
    return [vente] { return generate(vente); };
}

void PosRecuModel::charger(const QVariantMap &vente) {
    // Raised before the map is read, so a build still running for an earlier sale is dropped even
    // when this map turns out unreadable.
    const quint64 generation = ++m_generation;
    m_pdf.clear();
    m_erreur.clear();
    m_loading = true;
    emit changed();
    Vente lue;
    try {
        lue = Vente::fromJson(QJsonObject::fromVariantMap(vente));
    } catch (...) {
        // No build is started for a map that cannot be read; the sheet shows the message and pret
        // stays false.
        m_erreur = QStringLiteral("Erreur : ") + failureText(std::current_exception());
        m_loading = false;
        emit changed();
        return;
    }
    construire(generation, lue);
}

// The sale is taken by value because the coroutine needs its own copy across the wait, after
// charger's local one is gone.
QCoro::Task<void> PosRecuModel::construire(quint64 generation, Vente vente) {
    const QPointer<PosRecuModel> self(this);
    QByteArray pdf;
    QString erreur;
    try {
        pdf = co_await DocumentWorker::build(PosRecuGenerator::job(vente));
    } catch (...) {
        erreur = QStringLiteral("Erreur : ") + failureText(std::current_exception());
    }
    // The model is tested before its members are touched, as it may have been destroyed during the
    // wait. If charger started generation 1 and oublier moved it to 2, the build of 1 ends here.
    if (!self || generation != m_generation)
        co_return;
    // After a failure pdf is empty and erreur set; after a success it is the other way round.
    m_pdf = pdf;
    m_erreur = erreur;
    m_nomFichier = PosRecuGenerator::nomFichier(vente);
    m_id = vente.id;
    m_loading = false;
    emit changed();
}

void PosRecuModel::partager() {
    if (m_pdf.isEmpty())
        return;
    try {
        // The file is written before the signal goes out, so a listener can open the path at once.
        emit fichierPret(DocumentFolder::instance().write(m_nomFichier, m_pdf));
    } catch (...) {
        if (Shell *shell = Shell::instance())
            shell->showSnack(QStringLiteral("Erreur : ") + failureText(std::current_exception()), 4000, true);
    }
}

namespace {
// The print dialog stays open as long as the user wants; a failure is told
// on the shell, whatever became of the receipt's screen.
QCoro::Task<void> imprimerRecu(QByteArray pdf, QString nom) {
    try {
        co_await DocumentPrinter::print(pdf, nom);
    } catch (...) {
        if (Shell *shell = Shell::instance())
            shell->showSnack(QStringLiteral("Erreur : ") + failureText(std::current_exception()), 4000, true);
    }
}
} // namespace

void PosRecuModel::imprimer() {
    if (m_pdf.isEmpty())
        return;
    // Started without being awaited, on copies of the bytes and the title: oublier or the end of
    // the model does not disturb a print under way.
    imprimerRecu(m_pdf, QStringLiteral("Reçu ") + m_id);
}

void PosRecuModel::oublier() {
    // Without this, a build still running would fill the sheet again after it was cleared.
    ++m_generation;
    m_pdf.clear();
    m_erreur.clear();
    m_loading = false;
    emit changed();
}
