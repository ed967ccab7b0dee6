#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantList>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The printable menu QR codes of a space: the A5 poster (the whole menu's
// link, or one table's with its label) and the A4 sheet of every table's
// code, to be cut out.

struct APP_EXPORT MenuPosterContent {
    QString espaceNom;
    QString url;
    std::optional<QString> tableLabel; // none: the whole menu's poster
};

namespace MenuPoster {
// The footer sentence, which tells a table's poster from the menu's.
APP_EXPORT QString phraseFin(const std::optional<QString> &tableLabel);
// "menu_<space name>.pdf", "menu_table_<numero>.pdf": the names offered.
APP_EXPORT QString fichierMenu(const QString &espaceNom);
APP_EXPORT QString fichierTable(const QString &numero);
} // namespace MenuPoster

// The poster's PDF drawn with `logo` (a null image: the name alone). A
// blank `url` draws no code. Throws DocumentError.
APP_EXPORT QByteArray drawMenuQrPoster(const MenuPosterContent &content, const QImage &logo = {});

// Fetches the logo (only an http(s) address that is not blank, at most
// 10 s; any failure leaves it out) and draws the poster on the document
// layer's workers. Throws DocumentError, never because of the logo.
APP_EXPORT QCoro::Task<QByteArray> buildMenuQrPoster(QString espaceNom, QString logoUrl, QString url,
                                                     std::optional<QString> tableLabel = std::nullopt);

// The A4 sheet of every table's code, in the list's order: `tables` holds
// {numero, menuUrl} records as the back end lists them. Throws DocumentError.
APP_EXPORT QByteArray drawMenuTablesQrSheet(const QString &espaceNom, const QVariantList &tables);
