#include "document_job.h"

#include <QPageSize>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimer>

#include <exception>

#include "core/shell.h"
#include "document_error.h"
#include "document_folder.h"
#include "document_printer.h"
#include "url_opener.h"
#include "whatsapp.h"

namespace {
const QString kSheetUrl = QStringLiteral("qrc:/qt/qml/Zelka/App/core/services/documents/DocumentExportSheet.qml");
const QString kSheetName = QStringLiteral("documentExport");

// Empty: the dialog program's print dialog.
DocumentJob::Printer &printer() {
    static DocumentJob::Printer current;
    return current;
}

QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentError &error) {
        return error.message;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Une erreur est survenue");
    }
}

QCoro::Task<bool> printWith(QByteArray pdf, QString jobName) {
    co_return co_await DocumentJob::printPdf(pdf, jobName, QPageSize(QPageSize::A4));
}

QCoro::Task<void> printAndTell(QPointer<DocumentJob> job, QByteArray pdf, QString jobName) {
    QString failure;
    try {
        co_await printWith(pdf, jobName);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The dialog may have stayed open long after the sheet went, and the
    // screen with it.
    if (job && !failure.isEmpty())
        job->tell(QStringLiteral("Erreur impression : ") + failure);
}

QCoro::Task<void> openWhatsApp(QPointer<DocumentJob> job, QString url) {
    const bool opened = co_await UrlOpener::open(url);
    if (!opened && job)
        job->tell(QStringLiteral("WhatsApp non disponible sur cet appareil"));
}
} // namespace

DocumentJob::DocumentJob(Generator generator, QObject *parent)
    : QObject(parent), m_generator(std::move(generator)) {}

void DocumentJob::setPrinter(Printer replacement) {
    printer() = std::move(replacement);
}

QCoro::Task<bool> DocumentJob::printPdf(QByteArray pdf, QString jobName, QPageSize paper) {
    if (const DocumentJob::Printer &played = printer())
        co_return played(pdf, jobName);
    co_return co_await DocumentPrinter::print(pdf, jobName, paper);
}

void DocumentJob::start() {
    if (m_started)
        return;
    m_started = true;
    generate();
}

QCoro::Task<void> DocumentJob::generate() {
    const QPointer<DocumentJob> self(this);
    QByteArray pdf;
    QString error;
    try {
        pdf = co_await DocumentWorker::build(m_generator);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_pdf = pdf;
    m_error = error;
    m_loading = false;
    emit stateChanged();
}

void DocumentJob::tell(const QString &text) {
    if (Shell *shell = Shell::instance())
        shell->showSnack(text, 4000, true);
}

// The actions start on the next turn of the event loop: the sheet that asked
// has begun to close by then, and the dialogs and programs they open do not
// come up behind it.
void DocumentJob::share(const QString &fileName, const QString &subject) {
    if (!ready())
        return;
    QTimer::singleShot(0, this, [this, fileName, subject] {
        try {
            const QString path = DocumentFolder::instance().write(fileName, m_pdf);
            emit shareReady(path, subject);
        } catch (...) {
            tell(QStringLiteral("Erreur partage : ") + failureText(std::current_exception()));
        }
    });
}

void DocumentJob::print(const QString &jobName) {
    if (!ready())
        return;
    QTimer::singleShot(0, this, [this, jobName] { printAndTell(QPointer<DocumentJob>(this), m_pdf, jobName); });
}

void DocumentJob::whatsApp(const QString &text) {
    openWhatsApp(QPointer<DocumentJob>(this), whatsAppUrl(QString(), text));
}

namespace {
QObject *existingSheet(QQuickItem *context) {
    for (QObject *child : context->children())
        if (child->objectName() == kSheetName)
            return child;
    return nullptr;
}

QObject *newSheet(QQuickItem *context) {
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(kSheetUrl));
    QObject *sheet = component.beginCreate(qmlContext(context));
    if (!sheet) {
        qWarning("document export sheet: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    sheet->setParent(context);
    if (auto *item = qobject_cast<QQuickItem *>(sheet))
        item->setParentItem(context);
    component.completeCreate();
    return sheet;
}
} // namespace

void DocumentJob::showExportSheet(QQuickItem *context, DocumentJob *job, const QString &title,
                                  const QString &fileName, const QString &summary) {
    if (!context || !job)
        return;
    // The documents shown before on this screen are done with: one sheet is
    // open at a time and their actions have run. Freed later, not here: the
    // sheet holds the last of them until `show` below gives it this one.
    for (DocumentJob *earlier : context->findChildren<DocumentJob *>(Qt::FindDirectChildrenOnly))
        if (earlier != job)
            earlier->deleteLater();
    // Made by a generator called from QML, so owned by JavaScript until
    // now: from here the screen owns it, and the collector must leave it
    // even once QML holds it no more (the sheet still acts on it).
    job->setParent(context);
    QQmlEngine::setObjectOwnership(job, QQmlEngine::CppOwnership);
    // One sheet per screen, shown again for each document.
    QObject *sheet = existingSheet(context);
    if (!sheet)
        sheet = newSheet(context);
    if (!sheet)
        return;
    QMetaObject::invokeMethod(sheet, "show", Q_ARG(QVariant, QVariant::fromValue<QObject *>(job)),
                              Q_ARG(QVariant, title), Q_ARG(QVariant, fileName), Q_ARG(QVariant, summary));
}
