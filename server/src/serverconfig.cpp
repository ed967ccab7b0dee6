#include "serverconfig.h"

#include "appversion.h"

#include <QHostAddress>

namespace zelka::server {

QString usageText() {
    return QStringLiteral(
        "Usage : ZelkaServer [--port N] [--host 127.0.0.1] [--db CHEMIN] [--test-routes]\n"
        "                    [--access-ttl SECONDES] [--pbkdf2-iterations N] [--app-version NOM]\n"
        "                    [--app-build N] [--app-min-build N] [--app-download-url URL]\n"
        "                    [--app-notes TEXTE] [--upload-preset NOM]\n"
        "                    [--login-max-failures N] [--login-address-max-failures N]\n"
        "                    [--join-max-failures N] [--join-overall-max-failures N]\n"
        "  --port N              port d'écoute (0 ou absent : un port libre)\n"
        "  --host ADRESSE        adresse de boucle locale (127.0.0.1 par défaut)\n"
        "  --db CHEMIN           fichier SQLite (absent : base en mémoire)\n"
        "  --test-routes         active les routes /api/v1/_test/*\n"
        "  --access-ttl SECONDES durée de vie des jetons d'accès (3600 par défaut)\n"
        "  --pbkdf2-iterations N tours PBKDF2 des nouveaux mots de passe (210000 par défaut)\n"
        "  --app-version NOM     version de bureau proposée par /app-version\n"
        "  --app-build N         numéro de build de cette version (1 par défaut)\n"
        "  --app-min-build N     plus ancien build encore accepté (0 par défaut)\n"
        "  --app-download-url URL adresse https de téléchargement\n"
        "  --app-notes TEXTE     nouveautés de la version\n"
        "  --upload-preset NOM   preset accepté par l'envoi d'images (zelka_menu par défaut)\n"
        "  --login-max-failures N          échecs de connexion par identifiant et adresse (5)\n"
        "  --login-address-max-failures N  échecs de connexion par adresse, tous identifiants (20)\n"
        "  --join-max-failures N           codes d'invitation erronés par adresse (5)\n"
        "  --join-overall-max-failures N   codes d'invitation erronés, toutes adresses (20)\n"
        "  (chaque limite vaut sur 10 minutes glissantes)\n");
}

namespace {
// The guessing limits that can be tuned from the command line.
int *failureLimit(ServerConfig &config, const QString &flag) {
    if (flag == u"--login-max-failures")
        return &config.loginMaxFailures;
    if (flag == u"--login-address-max-failures")
        return &config.loginAddressMaxFailures;
    if (flag == u"--join-max-failures")
        return &config.joinMaxFailures;
    if (flag == u"--join-overall-max-failures")
        return &config.joinOverallMaxFailures;
    return nullptr;
}
} // namespace

ParsedArgs parseArguments(const QStringList &arguments) {
    ParsedArgs result;
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        return result;
    };

    for (int i = 1; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        QString inlineValue;
        bool hasInline = false;
        if (arg.startsWith(u"--") && arg.contains(u'=')) {
            const qsizetype eq = arg.indexOf(u'=');
            inlineValue = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasInline = true;
        }
        auto takeValue = [&](QString *out) -> bool {
            if (hasInline) {
                *out = inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments[++i];
            return true;
        };

        QString value;
        if (arg == u"--help" || arg == u"-h") {
            result.helpRequested = true;
        } else if (arg == u"--test-routes") {
            result.config.testRoutes = true;
        } else if (arg == u"--port") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--port attend un numéro de port"));
            const uint port = value.toUInt(&ok);
            if (!ok || port > 65535)
                return fail(QStringLiteral("Port invalide : %1").arg(value));
            result.config.port = quint16(port);
        } else if (arg == u"--host") {
            if (!takeValue(&value))
                return fail(QStringLiteral("--host attend une adresse"));
            QHostAddress address;
            if (value == u"localhost")
                address = QHostAddress(QHostAddress::LocalHost);
            else if (!address.setAddress(value))
                return fail(QStringLiteral("Adresse invalide : %1").arg(value));
            if (!address.isLoopback())
                return fail(QStringLiteral(
                    "Le serveur n'écoute que sur une adresse de boucle locale (127.0.0.1, ::1)"));
            result.config.host = address.toString();
        } else if (arg == u"--db") {
            if (!takeValue(&value) || value.isEmpty())
                return fail(QStringLiteral("--db attend un chemin de fichier"));
            result.config.dbPath = value;
        } else if (arg == u"--access-ttl") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--access-ttl attend un nombre de secondes"));
            const qlonglong ttl = value.toLongLong(&ok);
            if (!ok || ttl < 1)
                return fail(QStringLiteral("Durée invalide : %1").arg(value));
            result.config.accessTtlSeconds = ttl;
        } else if (arg == u"--pbkdf2-iterations") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--pbkdf2-iterations attend un nombre"));
            const int n = value.toInt(&ok);
            if (!ok || n < 1)
                return fail(QStringLiteral("Nombre de tours invalide : %1").arg(value));
            result.config.passwordIterations = n;
        } else if (arg == u"--app-version" || arg == u"--app-notes" || arg == u"--upload-preset") {
            if (!takeValue(&value))
                return fail(QStringLiteral("%1 attend un texte").arg(arg));
            if (arg == u"--app-version")
                result.config.appVersionName = value;
            else if (arg == u"--app-notes")
                result.config.appNotes = value;
            else if (value.trimmed().isEmpty())
                return fail(QStringLiteral("--upload-preset attend un nom"));
            else
                result.config.uploadPreset = value.trimmed();
        } else if (arg == u"--app-build" || arg == u"--app-min-build") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("%1 attend un numéro de build").arg(arg));
            const int build = value.toInt(&ok);
            if (!ok || build < 0)
                return fail(QStringLiteral("Numéro de build invalide : %1").arg(value));
            (arg == u"--app-build" ? result.config.appBuildNumber : result.config.appMinBuildNumber) = build;
        } else if (arg == u"--app-download-url") {
            if (!takeValue(&value))
                return fail(QStringLiteral("--app-download-url attend une adresse"));
            if (!isServableDownloadUrl(value))
                return fail(
                    QStringLiteral("Adresse de téléchargement refusée (https uniquement) : %1").arg(value));
            result.config.appDownloadUrl = value;
        } else if (int *limit = failureLimit(result.config, arg)) {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("%1 attend un nombre").arg(arg));
            const int n = value.toInt(&ok);
            if (!ok || n < 1)
                return fail(QStringLiteral("Nombre invalide : %1").arg(value));
            *limit = n;
        } else {
            return fail(QStringLiteral("Option inconnue : %1").arg(arguments[i]));
        }
    }
    return result;
}

} // namespace zelka::server
