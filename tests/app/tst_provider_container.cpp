#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"

// A small world of providers whose loads the test steers: each counts its
// loads and reads its value (or failure) from a variable the test sets.
namespace {
int g_sourceLoads = 0;
int g_derivedLoads = 0;
QVariant g_sourceValue = 1;
int g_failuresLeft = 0;
// A failure that loading again cannot mend.
enum class Fault { none, programming, wrongShape };
Fault g_fault = Fault::none;
std::function<void()> g_release; // completes a held load
bool g_holdSource = false;

struct Pending : QObject {
    Q_OBJECT
  signals:
    void go();
};
Pending *g_pending = nullptr;

const ProviderDef sourceProvider(QStringLiteral("test.source"), [](ProviderRef &) -> QCoro::Task<QVariant> {
    ++g_sourceLoads;
    if (g_holdSource)
        co_await qCoro(g_pending, &Pending::go);
    if (g_fault == Fault::programming)
        throw ProgrammingError("bad cast");
    if (g_fault == Fault::wrongShape)
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    if (g_failuresLeft > 0) {
        --g_failuresLeft;
        throw std::runtime_error("réseau indisponible");
    }
    co_return QVariant(g_sourceValue); // a copy: co_return moves from what it is given
});

const ProviderDef derivedProvider(QStringLiteral("test.derived"),
                                  [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                      ++g_derivedLoads;
                                      const QVariant source = co_await ref.watch(sourceProvider);
                                      co_return source.toInt() * 10;
                                  });

const ProviderDef familyProvider(QStringLiteral("test.family"),
                                 [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                     co_return QStringLiteral("statut=") + ref.arg().toString();
                                 });

const ProviderDef keptProvider(
    QStringLiteral("test.kept"), [](ProviderRef &) -> QCoro::Task<QVariant> { co_return ++g_sourceLoads; },
    false);
} // namespace
Q_DECLARE_METATYPE(Fault)

class ProviderContainerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ProviderContainer> container;
    QList<std::chrono::milliseconds> delays;

  private slots:
    void init() {
        g_sourceLoads = g_derivedLoads = 0;
        g_sourceValue = 1;
        g_failuresLeft = 0;
        g_fault = Fault::none;
        g_holdSource = false;
        g_pending = new Pending;
        delays.clear();
        container = std::make_unique<ProviderContainer>();
        // Retries run at once; the delays asked for are recorded.
        container->setRetryScheduler(
            [this](std::chrono::milliseconds d, QObject *ctx, std::function<void()> fn) {
                delays.append(d);
                QTimer::singleShot(0, ctx, std::move(fn));
            });
    }
    void cleanup() {
        container.reset();
        delete g_pending;
    }

    void createdOnFirstReadOnly() {
        QCOMPARE(container->entryCount(), 0);
        QCOMPARE(g_sourceLoads, 0);
        auto *watch = container->watch(sourceProvider, {}, this);
        QTRY_VERIFY(!watch->entry()->loading());
        QCOMPARE(watch->entry()->value(), QVariant(1));
        // A second watcher shares the entry: no second load.
        auto *again = container->watch(sourceProvider, {}, this);
        QCOMPARE(again->entry(), watch->entry());
        QCOMPARE(g_sourceLoads, 1);
    }

    void familyMembersAreSeparateEntries() {
        auto *a = container->watch(familyProvider, QStringLiteral("OPTION"), this);
        auto *b = container->watch(familyProvider, QStringLiteral("CONFIRMEE"), this);
        QTRY_VERIFY(!a->entry()->loading() && !b->entry()->loading());
        QCOMPARE(a->entry()->value().toString(), QStringLiteral("statut=OPTION"));
        QCOMPARE(b->entry()->value().toString(), QStringLiteral("statut=CONFIRMEE"));
    }

    void dependentReloadsWhenItsDependencyChanges() {
        auto *watch = container->watch(derivedProvider, {}, this);
        QTRY_COMPARE(watch->entry()->value(), QVariant(10));
        g_sourceValue = 7;
        container->invalidate(sourceProvider);
        QTRY_COMPARE(watch->entry()->value(), QVariant(70));
        QCOMPARE(g_derivedLoads, 2);
    }

    void invalidationKeepsTheLastValueUntilTheNewOneArrives() {
        auto *watch = container->watch(sourceProvider, {}, this);
        QTRY_COMPARE(watch->entry()->value(), QVariant(1));
        g_holdSource = true;
        g_sourceValue = 2;
        container->invalidate(sourceProvider);
        QVERIFY(watch->entry()->loading());
        QVERIFY(watch->entry()->hasValue());
        QCOMPARE(watch->entry()->value(), QVariant(1));
        emit g_pending->go();
        QTRY_COMPARE(watch->entry()->value(), QVariant(2));
        QVERIFY(!watch->entry()->loading());
    }

    void aStaleLoadNeverOverwritesANewerOne() {
        g_holdSource = true;
        auto *watch = container->watch(sourceProvider, {}, this);
        container->invalidate(sourceProvider); // second load starts; both wait
        g_holdSource = false;
        g_sourceValue = 3;
        emit g_pending->go(); // both loads finish; only the newer counts
        QTRY_VERIFY(!watch->entry()->loading());
        QCOMPARE(watch->entry()->value(), QVariant(3));
    }

    void unwatchedEntriesAreReleasedAndReadAgain() {
        {
            std::unique_ptr<ProviderWatch> watch(container->watch(derivedProvider));
            QTRY_COMPARE(watch->entry()->value(), QVariant(10));
            QCOMPARE(container->entryCount(), 2); // derived and its source
        }
        QTRY_COMPARE(container->entryCount(), 0);
        std::unique_ptr<ProviderWatch> watch(container->watch(derivedProvider));
        QTRY_COMPARE(watch->entry()->value(), QVariant(10));
        QCOMPARE(g_sourceLoads, 2);
    }

    void keptEntriesOutliveTheirWatchers() {
        { std::unique_ptr<ProviderWatch> watch(container->watch(keptProvider)); }
        QTest::qWait(10);
        QCOMPARE(container->entryCount(), 1);
    }

    void failedLoadsAreRetriedWithDoublingDelays() {
        g_failuresLeft = 3;
        auto *watch = container->watch(sourceProvider, {}, this);
        QSignalSpy changes(watch->entry(), &ProviderEntry::changed);
        QTRY_VERIFY(!watch->entry()->loading());
        QCOMPARE(watch->entry()->value(), QVariant(1));
        QCOMPARE(g_sourceLoads, 4);
        using ms = std::chrono::milliseconds;
        QCOMPARE(delays, (QList<ms>{ms(200), ms(400), ms(800)}));
        // Watchers never saw the error while retries were pending.
        for (int i = 0; i < changes.size(); ++i)
            QVERIFY(!watch->entry()->hasError());
    }

    void retriesStopAfterTenAndTheErrorShows() {
        g_failuresLeft = 100;
        auto *watch = container->watch(sourceProvider, {}, this);
        QTRY_VERIFY(watch->entry()->hasError());
        QCOMPARE(g_sourceLoads, 11);
        using ms = std::chrono::milliseconds;
        QCOMPARE(delays, (QList<ms>{ms(200), ms(400), ms(800), ms(1600), ms(3200), ms(6400), ms(6400),
                                    ms(6400), ms(6400), ms(6400)}));
        QCOMPARE(watch->entry()->error(), QStringLiteral("réseau indisponible"));
    }

    void programmingErrorsAndDependencyFailuresAreNotRetried_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("programming error") << Fault::programming;
        QTest::newRow("answer of the wrong shape") << Fault::wrongShape;
    }
    void programmingErrorsAndDependencyFailuresAreNotRetried() {
        QFETCH(Fault, fault);
        g_fault = fault;
        auto *derived = container->watch(derivedProvider, {}, this);
        QTRY_VERIFY(derived->entry()->hasError());
        QCOMPARE(g_sourceLoads, 1);
        QCOMPARE(g_derivedLoads, 1);
        QVERIFY(delays.isEmpty());
    }

    void readAwaitsTheValueOnce() {
        QVariant value;
        bool done = false;
        [](ProviderContainer *c, QVariant *out, bool *flag) -> QCoro::Task<void> {
            *out = co_await c->read(derivedProvider);
            *flag = true;
        }(container.get(), &value, &done);
        QTRY_VERIFY(done);
        QCOMPARE(value, QVariant(10));
        QTRY_COMPARE(container->entryCount(), 0);
    }
};

QTEST_GUILESS_MAIN(ProviderContainerTest)
#include "tst_provider_container.moc"
