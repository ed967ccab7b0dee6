// The app's side of tst_pos_sessions' flush-on-exit check, on the real
// on-disk store: "ajouter" adds three beers to register "bar" and quits
// 50 ms later, well before the registry's 400 ms save delay; "lire" starts
// again and prints what the registry restored ("bar:Bière=3").
//   pos_sessions_child ajouter|lire <database>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "await.h"
#include "core/platform/plugin_registry.h"
#include "core/storage/preferences.h"
#include "features/pos/data/pos_sessions.h"
#include "plugins/shared_preferences_plugin.h"

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 64;
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(args.at(2)));
    Preferences::instance().setAccount(QStringLiteral("compte-1"));
    PosSessions *registry = PosSessions::instance();
    await(registry->load());

    if (args.at(1) == QLatin1String("lire")) {
        for (PosSession *s : registry->sessions())
            for (const LignePanier &l : s->selection().lignes)
                std::printf("%s:%s=%d\n", qPrintable(s->caisse.id), l.produit.nom.toUtf8().constData(), l.quantite);
        return 0;
    }
    PosSession *s = registry->ouvrir({QStringLiteral("bar"), QStringLiteral("Bar"), QDateTime::currentDateTime()},
                                     std::nullopt);
    const Produit biere{QStringLiteral("b1"), QStringLiteral("Bière"), CategorieProduit::boisson, 1000, {}, {}};
    for (int i = 0; i < 3; ++i) {
        s->selection().ajouter(biere);
        registry->changed();
    }
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    return app.exec();
}
