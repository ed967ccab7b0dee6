// The access gate that tst_gate_crash kills right after it has answered.
//   gate_crash_child <database> <api base> <access> <refresh> <account> <n>
// With n below 500 it checks in the staff badge "PERS_soiree_m<n>", from
// 500 to 999 the provider badge "PREST_soiree_p<n - 500>"; it prints the
// verdict's details, then goes on adding providers to the same reservation
// until it is killed. With n of 1000 or more it checks in the shared badge
// "PERS_course_c0" once, as a second gate beside another.
#include <QCoreApplication>
#include <cstdio>

#include "await.h"
#include "core/event_day/event_day_store.h"
#include "core/storage/preferences.h"
#include "crash_child.h"
#include "features/qr_gate/data/qr_gate.h"
#include "features/reservations/data/event_day_tabs.h"

namespace {
constexpr int kMembers = 12;

void say(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    CrashChild child;
    if (!child.start(app.arguments()))
        return 64;
    const QString account = Preferences::instance().account();
    const bool race = child.count >= 1000;
    const QString reservation = race ? QStringLiteral("course") : QStringLiteral("soiree");
    for (int i = 0; i < (race ? 1 : kMembers); ++i) {
        const QString id = (race ? QStringLiteral("c") : QStringLiteral("m")) + QString::number(i);
        await(EventDayStore::addPersonnel(
            account,
            EventDayTabModel::newMembre(reservation, QStringLiteral("Membre ") + id, QString(), QString(),
                                        QStringLiteral("securite"), QString(), QString(), id)));
        const QString providerId = QStringLiteral("p") + QString::number(i);
        if (!race)
            await(EventDayStore::addPrestataire(
                account, EventDayTabModel::newPrestataire(
                             reservation, QStringLiteral("Prestataire ") + providerId, QStringLiteral("dj"),
                             QString(), QString(), QString(), QString(), QString(), QString(), providerId)));
    }
    QString code = QStringLiteral("PERS_course_c0");
    if (!race)
        code = child.count < 500 ? QStringLiteral("PERS_soiree_m") + QString::number(child.count)
                                 : QStringLiteral("PREST_soiree_p") + QString::number(child.count - 500);
    const QrGate::Verdict verdict =
        await(QrGate::decide(code, QStringLiteral("Agent"), QDateTime::currentDateTime()));
    say(verdict.details.value_or(verdict.nom));
    if (race)
        return 0;
    for (int n = 0;; ++n)
        await(EventDayStore::addPrestataire(
            account, EventDayTabModel::newPrestataire(reservation, QStringLiteral("Prestataire"), QString(),
                                                      QString(), QString(), QString(), QString(), QString(),
                                                      QString(), QString::number(child.count * 100000 + n))));
}
