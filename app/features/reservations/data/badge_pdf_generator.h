#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

class PdfJob;

// Entry badges as printable PDFs: one centred on an A4 page, or six to an
// A4 page for a whole guest list, each page of a sheet numbered "Page 2/9".
// A badge is a map with "nomInvite", "typeBadge", "tableAssignee" and
// "codeQr" (texts, each optional): a guest's, or one built for someone else
// who needs to get in (a provider), whose "role" (what they come to do)
// stands where a guest's table does. The reservation gives "nomEvenement",
// "espace"."nom" and "dateDebut". Both builders throw DocumentError when
// one of those keys holds something other than a text (or "espace"
// something other than an object).
class APP_EXPORT BadgePdfGenerator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit BadgePdfGenerator(QObject *parent = nullptr) : QObject(parent) {}

    static QByteArray generateSingle(const QVariantMap &badge, const QVariantMap &reservation);
    static QByteArray generateAll(const QVariantList &badges, const QVariantMap &reservation);

    // The same as jobs for an export sheet (PdfExport). JavaScript owns
    // them: PdfExport::generate copies the routine and keeps no pointer.
    Q_INVOKABLE static PdfJob *single(const QVariantMap &badge, const QVariantMap &reservation);
    Q_INVOKABLE static PdfJob *all(const QVariantList &badges, const QVariantMap &reservation);

    // Page geometry, in points.
    static constexpr double kA4Width = 595.28;
    static constexpr double kA4Height = 841.89;
    static constexpr double kSingleWidth = 250;
    static constexpr double kSingleHeight = 370;
    static constexpr double kSheetInset = 20;
    static constexpr double kColumnGap = 10;
    static constexpr double kRowGap = 8;
    static constexpr int kPerPage = 6;
    // Under the grid, the line that numbers the pages of a sheet.
    static constexpr double kPageNumberRoom = 20;
    static double cellWidth() { return (kA4Width - 50) / 2; }
    static double cellHeight() { return (kA4Height - 56 - kPageNumberRoom) / 3; }
    static int pageCount(int badges) { return badges <= 0 ? 1 : (badges - 1) / kPerPage + 1; }
    // The QR code's side on a badge `height` points tall.
    static double qrSide(double height) { return (height - 44) * 0.42; }
    // What a badge's QR code carries: its code, or "INVALID" without one.
    static QString payloadOf(const QVariantMap &badge);
};
