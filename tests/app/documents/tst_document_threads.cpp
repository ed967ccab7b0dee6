/*
 * Checks that documents are made on a thread other than the UI's, and that the bytes or the
 * failure come back to the one who asked. A watcher set in initTestCase() runs inside each build:
 * it records the title and thread under a lock and, while `holding` is set, stops the build at a
 * semaphore. make() asks for each kind of document through its own class, and whileHeld() waits
 * for the build to reach the gate, opens it, then checks what the asker shows. The last tests call
 * DocumentWorker directly for its failures, for askers deleted early and for the copying of data.
 */
#include <QFile>
#include <QJSEngine>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "await.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_job.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/pdf_export.h"
#include "features/booking_link/data/booking_poster.h"
#include "features/pos/data/pos_recu.h"
#include "features/pos/data/pos_restaurant.h"
#include "features/reservations/data/badge_pdf_generator.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"

// Every document is built off the UI thread, through the document layer's
// worker, and what it gives (bytes, or the text of its failure) comes back
// to whoever asked, on the UI thread. A document whose asker has gone is
// dropped.
class TestDocumentThreads : public QObject {
    Q_OBJECT

  public:
    enum Kind { Contract, Invoice, Badge, Badges, Poster, TableQrSheet, Receipt };
    Q_ENUM(Kind)

  private:
    // One entry for each build the watcher saw. The thread pointer is only compared, never
    // followed, so it does no harm if that thread has ended by the time a test looks.
    struct Built {
        QString title;
        QThread *thread;
    };
    // Guards `builds`, which the watcher fills from the building threads while tests read and
    // clear it on the UI thread.
    QMutex lock;
    QList<Built> builds;
    // While `holding`, a build waits at its start until the test lets it
    // go: what the asker shows meanwhile is then certain.
    std::atomic<bool> holding = false;
    std::atomic<bool> held = false;
    // Starts with no permit, so acquire() in the watcher blocks until whileHeld() or cleanup()
    // releases one. Each release must match one held build: a permit left over would let the next
    // build through unheld.
    QSemaphore gate;

    // The build stands at the gate; `underWay` is what its asker shows.
    void whileHeld(const std::function<bool()> &underWay) {
        // With `holding` unset, as in the failure rows, the build runs straight through and make()
        // goes on to wait for its end.
        if (!holding)
            return;
        const bool reached = QTest::qWaitFor([this] { return held.load(); }, deadline(10000));
        // `holding` is cleared before the release so that a later build passes the gate without
        // stopping. Both come before the check on `reached`, because a failed QVERIFY returns at
        // once and would leave the build blocked in acquire().
        holding = false;
        gate.release();
        QVERIFY(reached);
        // The UI thread went on while the document was being made.
        QVERIFY(underWay());
    }

    // Hands out a copy made under the lock, so a caller can go through it while builds still add
    // entries.
    QList<Built> seen() {
        const QMutexLocker locked(&lock);
        return builds;
    }

    // The client is a QVariant and not a map so that the failure rows can put a text or a list
    // where the generators expect an object.
    static QVariantMap reservation(const QVariant &client = QVariantMap{{"nom", "Awa Koné"}}) {
        return {{"reference", "VUZ-2026-007"},
                {"nomEvenement", "Mariage Koné"},
                {"client", client},
                {"montantTotal", 250000},
                {"acompteVerse", 100000}};
    }

    // Asks for a document the way its screen does; gives its bytes, or the
    // text of its failure in `failure`.
    void make(Kind kind, const QVariantMap &data, QByteArray *bytes, QString *failure) {
        // A failed QVERIFY or QCOMPARE in here returns from make() alone, not from the test.
        // Callers therefore look at QTest::currentTestFailed() before they use `bytes` or
        // `failure`, which may not have been filled.
        switch (kind) {
        case Contract:
        case Invoice: {
            std::unique_ptr<DocumentJob> job(
                kind == Contract ? ReservationPdfGenerator::contrat(data, QStringLiteral("Koffi"))
                                 : ReservationPdfGenerator::facture(data));
            job->start();
            whileHeld([&] { return job->loading(); });
            QTRY_VERIFY(!job->loading());
            *bytes = job->pdf();
            *failure = job->error();
            return;
        }
        case Badge:
        case Badges: {
            // The name comes from `data` so that a row can pass the number 12 and provoke the
            // failure. reservation() has no "nomInvite", so the ordinary rows get "Awa", which the
            // title "Badge — Awa" relies on.
            const QVariantMap guest{{"nomInvite", data.value("nomInvite", "Awa")}, {"codeQr", "ZR-1"}};
            std::unique_ptr<PdfJob> job(
                kind == Badge ? BadgePdfGenerator::single(guest, reservation())
                              : BadgePdfGenerator::all(QVariantList{guest, guest}, reservation()));
            // generate() gets a plain pointer and the job stays owned by this block. Declared
            // after the job, the exporter is destroyed before it.
            PdfExport exporter;
            exporter.generate(job.get());
            whileHeld([&] { return exporter.loading(); });
            QTRY_VERIFY(!exporter.loading());
            *bytes = exporter.bytes();
            *failure = exporter.error();
            return;
        }
        // await() does not return until the poster is made, so there is no point at which
        // whileHeld() could open the gate. `holding` must be false for this kind, or the build
        // would stand at the gate while await() waits for it.
        case Poster:
            *bytes = await(buildBookingQrPoster(QStringLiteral("Maquis Chez Tantie"), QString(), QString(),
                                                QString(), QStringLiteral("https://zelka.ci/r/tantie")));
            return;
        case Receipt: {
            Vente vente;
            vente.id = QStringLiteral("V-2026-0042");
            vente.createdAt = QDateTime(QDate(2026, 7, 14), QTime(21, 5));
            vente.lignes.append(
                LigneVente{QStringLiteral("Flag 65 cl"), CategorieProduit::boisson, 1000, 3, {}});
            vente.totalBrut = vente.total = 3000;
            PosRecuModel sheet;
            sheet.charger(vente.toJson().toVariantMap());
            whileHeld([&] { return sheet.loading(); });
            QTRY_VERIFY(!sheet.loading());
            *failure = sheet.erreur();
            // The spy is read straight after partager(), with no event loop in between, so only a
            // signal sent during the call counts. Without one, `bytes` stays empty and the
            // caller's checks on the failure and on "%PDF" report it.
            QSignalSpy written(&sheet, &PosRecuModel::fichierPret);
            sheet.partager();
            if (written.isEmpty())
                return;
            QFile file(written.at(0).at(0).toString());
            QVERIFY(file.open(QIODevice::ReadOnly));
            *bytes = file.readAll();
            return;
        }
        case TableQrSheet: {
            PosQrTablesModel sheet;
            sheet.setTables(
                QVariantList{QVariantMap{{"numero", 1}}, QVariantMap{{"numero", 2}, {"statut", 1}}});
            QSignalSpy ready(&sheet, &PosQrTablesModel::pret);
            QSignalSpy failed(&sheet, &PosQrTablesModel::echec);
            sheet.preparerPartage();
            whileHeld([&] {
                // A second ask while the sheet is built is the same sheet.
                sheet.preparerPartage();
                return sheet.occupe();
            });
            QTRY_VERIFY(!sheet.occupe());
            // Two calls to preparerPartage() may give only one answer when the build was held: the
            // second, made from whileHeld(), must join the build under way and not start another.
            QCOMPARE(ready.count() + failed.count(), 1);
            if (!failed.isEmpty()) {
                *failure = failed.at(0).at(0).toString();
                return;
            }
            QFile written(ready.at(0).at(0).toString());
            QVERIFY(written.open(QIODevice::ReadOnly));
            *bytes = written.readAll();
            return;
        }
        }
    }

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The watcher is called by the build itself, so currentThread() here is the thread the
        // document is made on. It captures `this`, which is why cleanupTestCase() takes it away
        // again.
        setPdfBuildWatcher([this](const QString &title) {
            QMutexLocker locked(&lock);
            builds.append(Built{title, QThread::currentThread()});
            // The lock is let go before the wait at the gate. Kept, it would block seen(), init()
            // and the watcher of any other build for as long as this one stands there.
            locked.unlock();
            if (holding) {
                // `held` is set before acquire(), so whileHeld() learns that the build has arrived
                // while it is still stopped.
                held = true;
                gate.acquire();
            }
        });
    }
    void init() {
        const QMutexLocker locked(&lock);
        builds.clear();
        held = false;
    }
    // exchange() reads and clears the flag in one step. After a normal row whileHeld() has already
    // cleared it, so no second permit is released.
    void cleanup() {
        // A row that failed before letting its build go.
        if (holding.exchange(false))
            gate.release();
    }
    void cleanupTestCase() { setPdfBuildWatcher({}); }

    // The first documents of a run also register the faces; two of them
    // asked at once both come out.
    void theFirstDocumentsComeOutTogether() {
        std::unique_ptr<DocumentJob> contract(ReservationPdfGenerator::contrat(reservation(), "Koffi"));
        std::unique_ptr<DocumentJob> invoice(ReservationPdfGenerator::facture(reservation()));
        contract->start();
        invoice->start();
        QTRY_VERIFY(!contract->loading() && !invoice->loading());
        QCOMPARE(contract->error(), QString());
        QCOMPARE(invoice->error(), QString());
        QVERIFY(contract->pdf().startsWith("%PDF") && invoice->pdf().startsWith("%PDF"));
    }

    void eachDocumentIsBuiltOffTheUiThread_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("contract") << Contract << "Contrat — VUZ-2026-007";
        QTest::newRow("invoice") << Invoice << "Facture — VUZ-2026-007";
        QTest::newRow("one badge") << Badge << "Badge — Awa";
        QTest::newRow("a list of badges") << Badges << "Badges — Mariage Koné";
        QTest::newRow("booking poster") << Poster << "Réservation — Maquis Chez Tantie";
        QTest::newRow("table QR sheet") << TableQrSheet << "QR Codes Tables";
        QTest::newRow("receipt") << Receipt << "Reçu — V-2026-0042";
    }

    void eachDocumentIsBuiltOffTheUiThread() {
        QFETCH(Kind, kind);
        QFETCH(QString, title);
        QByteArray bytes;
        QString failure;
        // The poster is awaited: nothing is shown while it is made.
        holding = kind != Poster;
        make(kind, reservation(), &bytes, &failure);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(failure, QString());
        QVERIFY(bytes.startsWith("%PDF"));
        const QList<Built> built = seen();
        QVERIFY(!built.isEmpty());
        QStringList titles;
        // One request may record several builds, so every one of them must be off the UI thread,
        // while the expected title only has to be among them.
        for (const Built &one : built) {
            titles.append(one.title);
            QVERIFY2(one.thread != QCoreApplication::instance()->thread(), qPrintable(one.title));
        }
        QVERIFY2(titles.contains(title), qPrintable(titles.join(u", ")));
    }

    // A document that cannot be made tells why, where it was asked.
    void aFailureReachesTheAsker_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("failure");
        QTest::newRow("contract of a client that is a text")
            << Contract << reservation("Awa") << "« client » n'est pas un objet";
        QTest::newRow("invoice of a client that is a list")
            << Invoice << reservation(QVariantList{"Awa"}) << "« client » n'est pas un objet";
        QTest::newRow("badge of a guest named by a number")
            << Badge << QVariantMap{{"nomInvite", 12}} << "« nomInvite » doit être un texte";
    }

    void aFailureReachesTheAsker() {
        QFETCH(Kind, kind);
        QFETCH(QVariantMap, data);
        QFETCH(QString, failure);
        QByteArray bytes;
        QString told;
        make(kind, data, &bytes, &told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(bytes.isEmpty());
        QVERIFY2(told.contains(failure), qPrintable(told));
    }

    // The layer's own word for what a build throws, handed back on the
    // thread that asked.
    void theWorkerHandsBackBytesOrTheFailure_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("failure");
        QTest::newRow("bytes") << 0 << QString();
        QTest::newRow("document error") << 1 << "Police des documents introuvable";
        QTest::newRow("standard exception") << 2 << "plus de mémoire";
        QTest::newRow("empty document") << 3 << "Le document est vide";
        QTest::newRow("anything else thrown") << 4 << "Une erreur est survenue";
    }

    void theWorkerHandsBackBytesOrTheFailure() {
        QFETCH(int, outcome);
        QFETCH(QString, failure);
        QThread *builtOn = nullptr;
        // The lambda writes to `builtOn` in the test's own frame from the worker's thread. That
        // holds because await() below keeps the frame alive until the build is over, and `builtOn`
        // is read only after that.
        const DocumentWorker::Build build = [&builtOn, outcome]() -> QByteArray {
            builtOn = QThread::currentThread();
            switch (outcome) {
            case 1:
                throw DocumentError(QStringLiteral("Police des documents introuvable"));
            case 2:
                throw std::runtime_error("plus de mémoire");
            case 3:
                return {};
            case 4:
                throw 42;
            default:
                return QByteArrayLiteral("%PDF-1.4");
            }
        };
        QString told;
        QByteArray bytes;
        // Only DocumentError is caught. The std::runtime_error of outcome 2 and the int of outcome
        // 4 must therefore have been turned into one by the worker; anything else would escape the
        // test.
        try {
            bytes = await(DocumentWorker::build(build));
        } catch (const DocumentError &error) {
            told = error.message;
        }
        QVERIFY(builtOn && builtOn != QThread::currentThread());
        QCOMPARE(told, failure);
        QCOMPARE(bytes.isEmpty(), !failure.isEmpty());
    }

    // The asker gone before its document is ready: the result is dropped
    // without touching it.
    void aDocumentWhoseAskerWentIsDropped() {
        auto *screen = new QObject;
        ReservationPdfGenerator::contrat(reservation(), "Koffi")->setParent(screen);
        screen->findChild<DocumentJob *>()->start();
        auto *sheet = new PosQrTablesModel;
        sheet->setTables(QVariantList{QVariantMap{{"numero", 1}}});
        sheet->preparerPartage();
        // Both askers go right after asking, with no event loop run since: the contract's job dies
        // as a child of `screen`, the table sheet directly.
        delete screen;
        delete sheet;
        // Waiting for the builds alone would not show a late delivery. What they post to the UI
        // thread is handled by processEvents(), so that call must come second; the count then
        // shows that both documents were built although nobody was left to take them.
        DocumentWorker::waitForBuilds();
        QCoreApplication::processEvents();
        QCOMPARE(seen().size(), 2);
    }

    // What QML hands a document is copied as plain data on the UI thread:
    // the worker never reads a JavaScript value or an object of the UI.
    void theDataHandedToABuildIsPlain() {
        QJSEngine engine;
        const QJSValue fromScript = engine.evaluate(
            QStringLiteral("({ nom: 'Awa', salles: [{ nom: 'Ivoire' }], appel: function () {} })"));
        QObject screen;
        const QVariantMap handed{{"client", QVariant::fromValue(fromScript)},
                                 {"ecran", QVariant::fromValue(&screen)},
                                 {"liste", QVariantList{1, QVariant::fromValue(&screen), "deux"}},
                                 {"montant", 1500.5},
                                 {"date", QDate(2026, 7, 14)},
                                 {"vide", QVariant::fromValue(nullptr)}};
        const QVariantMap copy = DocumentWorker::plain(handed);
        const QVariantMap client = copy.value("client").toMap();
        QCOMPARE(copy.value("client").typeId(), int(QMetaType::QVariantMap));
        QCOMPARE(client.value("nom"), QVariant("Awa"));
        QCOMPARE(client.value("salles").toList().value(0).toMap().value("nom"), QVariant("Ivoire"));
        QVERIFY(!client.value("appel").isValid());
        QVERIFY(!copy.value("ecran").isValid());
        // An entry that cannot be copied becomes an invalid value but keeps its place: the list
        // still has three entries and "deux" is still at index 2.
        QCOMPARE(copy.value("liste").toList().size(), 3);
        QVERIFY(!copy.value("liste").toList().at(1).isValid());
        QCOMPARE(copy.value("liste").toList().at(2), QVariant("deux"));
        QCOMPARE(copy.value("montant"), QVariant(1500.5));
        QCOMPARE(copy.value("date"), QVariant(QDate(2026, 7, 14)));
        QCOMPARE(copy.value("vide").typeId(), int(QMetaType::Nullptr));
    }
};

QTEST_MAIN(TestDocumentThreads)
#include "tst_document_threads.moc"
