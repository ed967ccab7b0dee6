#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "app_export.h"
#include "devis_record.h"

class DocumentJob;

// The quote as an A4 PDF: the organisation as provider, the client, the
// event, the priced lines, the totals with deposit and balance, and the
// conditions. A quote longer than one page goes on over further pages (the
// table's header again at each page's top); the closing line stays at the
// foot of the last one. Nothing is kept.
class APP_EXPORT DevisPdfGenerator {
  public:
    // `proprietaire`: the organisation's owner, named as the provider.
    static QByteArray generateDevis(const Devis &devis, const QString &proprietaire);
    // The same, built on the document layer's worker when the export sheet opens.
    static DocumentJob *job(const Devis &devis, const QString &proprietaire);
};
