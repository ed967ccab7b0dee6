/*
 * Draws the A5 poster of a booking link as a PDF, and composes the message, mail draft, heading
 * and file name that go with the link. The build coroutine fetches the logo, then has a worker run
 * the drawing. The drawing measures first: the name's size and the code's side are settled in
 * Column, then the pill and name go at the top, the bottom block at the foot and the code between
 * them. Heights and drawings are computed by separate functions that share the same margins, so
 * they must change together.
 */
#include "booking_poster.h"

#include <QUrl>

#include "core/services/documents/document_worker.h"
#include "core/services/documents/file_names.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "core/services/documents/url_opener.h"

namespace {
const QColor kAccent(234, 88, 12);
const QColor kLight(255, 241, 230);
const QColor kDark(16, 22, 42);
const QColor kMuted(107, 114, 128);
const QColor kGreen(27, 127, 75);
const QColor kFrameGrey(229, 231, 235);

constexpr double kFrameInset = 22;
// The largest side, tried first by fitNameAndCode.
constexpr double kQrSide = 180;
// A name too long for the room left takes it from the code first, down to
// this side, which phones still read from across a table.
constexpr double kSmallestQrSide = 140;
// White margin between the code and the edge of its box; quietOutside counts it as part of the
// quiet zone.
constexpr double kQrPadding = 12;
constexpr double kLogoSide = 44;
constexpr double kGap = 8;
// Between the three blocks, however long the texts.
constexpr double kLeastBlockGap = 12;
constexpr double kSmallestName = 10;

const TextStyle kPill{10, true, false, kAccent, Qt::AlignHCenter, 1.2};
const TextStyle kNameAlone{22, true, false, kDark, Qt::AlignHCenter};
const TextStyle kNameBesideLogo{20, true, false, kDark, Qt::AlignLeft | Qt::AlignVCenter};
const TextStyle kCallToAction{24, true, false, kAccent, Qt::AlignHCenter};
const TextStyle kScanHint{10, false, true, kMuted, Qt::AlignHCenter};
const TextStyle kPhone{13, true, false, Qt::white, Qt::AlignHCenter};
const TextStyle kNotice{9.5, false, false, kDark, Qt::AlignHCenter};
const TextStyle kSignature{9, true, false, kAccent, Qt::AlignHCenter};

const QString kCallToActionText = QStringLiteral("Scannez & Réservez");
const QString kScanHintText = QStringLiteral("Visez ce code avec l'appareil photo de votre téléphone");
const QString kNoticeText =
    QStringLiteral("Les réservations se font UNIQUEMENT via ce QR ou ce numéro. Toute réservation est "
                   "enregistrée et confirmée par Zelka — exigez votre confirmation.");
const QString kSignatureText = QStringLiteral("Propulsé par Zelka Ridad");

// The poster is one column centred in the frame; every block measures itself
// first so that the middle one can sit halfway between the other two.
struct Column {
    // The canvas and the code are held by reference, so both must outlive the column.
    PdfCanvas &canvas;
    QRectF area;
    const QrCode &code;
    // Chosen once the texts are measured (Layout below).
    double qrSide = kQrSide;
    // Copies of the constants, since fitNameAndCode may shrink one of them: the first without a
    // logo, the second with one.
    TextStyle nameAlone = kNameAlone;
    TextStyle nameBesideLogo = kNameBesideLogo;

    double centredLeft(double width) const { return area.left() + (area.width() - width) / 2; }
    double height(const QString &text, const TextStyle &style, double width) const {
        return canvas.measure(text, style, width).height();
    }
    // The white margin a reader needs around the modules, part of it inside
    // the code's white box.
    double quietOutside() const { return qMax(0.0, code.quietZone(qrSide) - kQrPadding); }
};

// The 24 and the 8 are the pill's padding in width and height, the same as in drawPill.
double pillHeight(const Column &col, const QString &heading) {
    return col.height(heading, kPill, col.area.width() - 24) + 8;
}

// Beside a logo the name gives up 54: the logo's 44 and a gap of 10.
double nameWidth(const Column &col, const QImage &logo) {
    return logo.isNull() ? col.area.width() : col.area.width() - kLogoSide - 10;
}

// With a logo the row is at least as high as the logo, even for a one-line name.
double nameHeight(const Column &col, const QString &name, const QImage &logo) {
    if (logo.isNull())
        return col.height(name, col.nameAlone, col.area.width());
    return qMax(kLogoSide, col.height(name, col.nameBesideLogo, nameWidth(col, logo)));
}

// The pill hugs its text instead of filling the column. The height is returned so that the caller
// can move down by it.
double drawPill(Column &col, double y, const QString &heading) {
    const QSizeF text = col.canvas.measure(heading, kPill, col.area.width() - 24);
    const QRectF pill(col.centredLeft(text.width() + 24), y, text.width() + 24, text.height() + 8);
    col.canvas.box(pill, kLight, QColor(), 0, 20);
    col.canvas.textIn(pill, heading, kPill);
    return pill.height();
}

double drawName(Column &col, double y, const QString &name, const QImage &logo) {
    const double height = nameHeight(col, name, logo);
    if (logo.isNull()) {
        col.canvas.textIn(QRectF(col.area.left(), y, col.area.width(), height), name, col.nameAlone);
        return height;
    }
    const double textRoom = nameWidth(col, logo);
    // The width really taken by the text, so that logo and name are centred as one group. In a
    // column of 300, a name 100 wide makes a group of 154 that starts 73 from the left.
    const double textWidth = qMin(textRoom, col.canvas.measure(name, col.nameBesideLogo, textRoom).width());
    const double left = col.centredLeft(kLogoSide + 10 + textWidth);
    // Centred on the row's height, for a name that wraps to more than the logo's side.
    col.canvas.image(QRectF(left, y + (height - kLogoSide) / 2, kLogoSide, kLogoSide), logo);
    // The extra 1 of width keeps a text that just fits its measure from wrapping on a rounding
    // difference.
    col.canvas.textIn(QRectF(left + kLogoSide + 10, y, textWidth + 1, height), name, col.nameBesideLogo);
    return height;
}

// The gap widens when the code needs more white than its box gives. For a quiet zone of 20, 8
// falls outside the box and the gaps stay at 12 above and 8 below; for one of 26, 14 falls outside
// and both become 14.
double gapAboveCode(const Column &col) {
    return qMax(12.0, col.quietOutside());
}

double gapBelowCode(const Column &col) {
    return qMax(kGap, col.quietOutside());
}

// Adds up what drawMiddle stacks, in the same order: call to action, gap, white box, gap, hint. At
// the full side of 180 the box takes 204. The result depends on col.qrSide, so it has to be asked
// again after each change of side.
double middleHeight(const Column &col) {
    return col.height(kCallToActionText, kCallToAction, col.area.width()) + gapAboveCode(col) + col.qrSide +
           2 * kQrPadding + gapBelowCode(col) + col.height(kScanHintText, kScanHint, col.area.width());
}

void drawMiddle(Column &col, double y, const QString &url) {
    y += col.canvas.textIn(QRectF(col.area.left(), y, col.area.width(),
                                  col.height(kCallToActionText, kCallToAction, col.area.width())),
                           kCallToActionText, kCallToAction) +
         gapAboveCode(col);
    const double side = col.qrSide + 2 * kQrPadding;
    const QRectF qrBox(col.centredLeft(side), y, side, side);
    col.canvas.box(qrBox, Qt::white, kFrameGrey, 1, 16);
    // Taking the padding off each edge leaves the code exactly col.qrSide.
    col.canvas.qr(qrBox.adjusted(kQrPadding, kQrPadding, -kQrPadding, -kQrPadding), col.code);
    y += side + gapBelowCode(col);
    col.canvas.textIn(
        QRectF(col.area.left(), y, col.area.width(), col.height(kScanHintText, kScanHint, col.area.width())),
        kScanHintText, kScanHint);
}

QString phoneLine(const QString &phone) {
    return QStringLiteral("Sans internet ? Appelez le  ") + phone;
}

// 28 and 16 are twice the insets of 14 and 8 that drawBottom gives the phone text.
double phoneBoxHeight(const Column &col, const QString &phone) {
    return col.height(phoneLine(phone), kPhone, col.area.width() - 28) + 16;
}

// 18 is twice the inset of 9 that drawBottom puts around the notice, in both directions.
double noticeBoxHeight(const Column &col) {
    return col.height(kNoticeText, kNotice, col.area.width() - 18) + 18;
}

double signatureHeight(const Column &col) {
    return col.height(kSignatureText, kSignature, col.area.width());
}

double bottomHeight(const Column &col, const QString &phone) {
    // Without a phone the box goes and its gap with it, as in drawBottom.
    const double phonePart = phone.isEmpty() ? 0 : phoneBoxHeight(col, phone) + kGap;
    return phonePart + noticeBoxHeight(col) + kGap + signatureHeight(col);
}

// Draws downwards from `y`, which must lie bottomHeight above the column's foot for the signature
// to end there.
void drawBottom(Column &col, double y, const QString &phone) {
    const double width = col.area.width();
    if (!phone.isEmpty()) {
        const QRectF box(col.area.left(), y, width, phoneBoxHeight(col, phone));
        col.canvas.box(box, kGreen, QColor(), 0, 12);
        col.canvas.textIn(box.adjusted(14, 8, -14, -8), phoneLine(phone), kPhone);
        y += box.height() + kGap;
    }
    const QRectF notice(col.area.left(), y, width, noticeBoxHeight(col));
    col.canvas.box(notice, kLight, QColor(), 0, 10);
    col.canvas.textIn(notice.adjusted(9, 9, -9, -9), kNoticeText, kNotice);
    y += notice.height() + kGap;
    col.canvas.textIn(QRectF(col.area.left(), y, width, signatureHeight(col)), kSignatureText, kSignature);
}

// The name gets the room the other blocks leave (the code at its smallest
// side if need be), in the largest size that holds it there; the code then
// grows back into what the name did not take. So a long name never pushes
// a block over another or off the page.
void fitNameAndCode(Column &col, const QString &heading, const QString &name, const QString &phone,
                    const QImage &logo) {
    // All that depends on neither the name nor the code: the pill, the 10 under it, the bottom
    // block and the least gap on both sides of the middle one.
    const double fixed = pillHeight(col, heading) + 10 + bottomHeight(col, phone) + 2 * kLeastBlockGap;
    // Set before middleHeight is called, which reads it: the room for the name is what remains
    // beside the smallest code.
    col.qrSide = kSmallestQrSide;
    const double room = col.area.height() - fixed - middleHeight(col);
    // A reference into the column, so that the size found here is the one nameHeight and drawName
    // use afterwards.
    TextStyle &style = logo.isNull() ? col.nameAlone : col.nameBesideLogo;
    style = col.canvas.fitting(name, style, nameWidth(col, logo), room, kSmallestName);
    const double taken = fixed + nameHeight(col, name, logo);
    // Tries 180, 178 and so on down to 142, and stops at the first side that fits, which is the
    // largest. The gaps are worked out again each time, since the quiet zone depends on the side.
    for (double side = kQrSide; side > kSmallestQrSide; side -= 2) {
        col.qrSide = side;
        if (taken + middleHeight(col) <= col.area.height())
            return;
    }
    // Taken without a test, as the name's room was worked out for this side.
    col.qrSide = kSmallestQrSide;
}

void drawPoster(PdfCanvas &canvas, const BookingPosterContent &content, const QImage &logo) {
    const QRectF frame = canvas.content();
    canvas.box(frame, QColor(), kAccent, 2, 18);
    const QrCode code = QrCode::encode(content.url);
    Column col{canvas, frame.adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset), code};
    const QString heading = BookingShare::posterHeading(content.title);
    const QString phone = content.phone.trimmed();
    // Has to come before any drawing, since it settles the sizes that the calls below read from
    // the column.
    fitNameAndCode(col, heading, content.spaceName, phone, logo);

    double y = col.area.top();
    y += drawPill(col, y, heading) + 10;
    y += drawName(col, y, content.spaceName, logo);
    // The bottom block is placed from the foot upwards, so the spare height gathers around the
    // code.
    const double bottomTop = col.area.bottom() - bottomHeight(col, phone);
    // Half the spare height goes above the middle block: with 300 free and a block of 260, it
    // starts 20 lower. The floor of 0 keeps it from climbing over the name.
    drawMiddle(col, y + qMax(0.0, (bottomTop - y - middleHeight(col)) / 2), content.url);
    drawBottom(col, bottomTop, phone);
}
} // namespace

namespace BookingShare {
QString spaceName(const QVariantMap &record) {
    // Trimmed first, so a name of spaces gets the default as well.
    const QString name = record.value(QStringLiteral("espaceNom")).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("notre espace") : name;
}

QString message(const QVariantMap &record) {
    // Both values go in with one arg() call, so a "%2" typed in a space's name is not taken for a
    // place to fill.
    return QStringLiteral("Bonjour, réservez %1 en ligne 👉 %2\n\nChoisissez votre date, vérifiez la "
                          "disponibilité et confirmez en quelques secondes.")
        .arg(spaceName(record), record.value(QStringLiteral("url")).toString());
}

QString mailUrl(const QVariantMap &record) {
    // One arg() call here too: the encoded texts are full of sequences such as "%20", which a
    // second call could take for place markers.
    return QStringLiteral("mailto:?subject=%1&body=%2")
        .arg(encodeUriComponent(QStringLiteral("Réservez %1 en ligne").arg(spaceName(record))),
             encodeUriComponent(message(record)));
}

QString posterHeading(const QString &title) {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("RÉSERVATION EN LIGNE") : trimmed.toUpper();
}

QString posterFileName(const QString &spaceName) {
    return safeFileName(QStringLiteral("reservation_%1.pdf").arg(spaceName),
                        QStringLiteral("reservation.pdf"));
}

} // namespace BookingShare

QByteArray drawBookingQrPoster(const BookingPosterContent &content, const QImage &logo) {
    return buildPdf(
        PdfPageFormat::a5(18), [&](PdfCanvas &canvas) { drawPoster(canvas, content, logo); },
        QStringLiteral("Réservation — %1").arg(content.spaceName));
}

namespace {
// (Made outside the coroutine: GCC 12 mishandles lambdas created inside them.)
DocumentWorker::Build posterJob(const BookingPosterContent &content, const QImage &logo) {
    // Captured by value, because the job runs on another thread after this function has returned.
    return [content, logo] { return drawBookingQrPoster(content, logo); };
}
} // namespace

// The texts are taken by value so that they stay alive while the coroutine waits. With a blank
// logo address the image stays null and the name is drawn alone.
QCoro::Task<QByteArray> buildBookingQrPoster(QString spaceName, QString logoUrl, QString phone, QString title,
                                             QString url) {
    QImage logo;
    if (!logoUrl.trimmed().isEmpty())
        logo = co_await fetchPosterLogo(logoUrl);
    const BookingPosterContent content{spaceName, phone, title, url};
    // Drawn off the UI thread, the logo handed over as a QImage.
    const DocumentWorker::Build job = posterJob(content, logo);
    // The job is a named local, so it stays in the coroutine's frame until the worker has
    // answered.
    co_return co_await DocumentWorker::build(job);
}
