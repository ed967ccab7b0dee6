/*
 * Turns the command line into a ServerConfig and computes two values that depend on such settings:
 * the body size limit for a photo route and the normalised public origin. parseArguments() starts
 * from the struct's defaults and walks the arguments once. Flags with rules of their own have
 * their own branch, while plain numeric limits go through a table that pairs each flag with a
 * function writing it into the config. The first bad argument ends the walk with a French message
 * in the result. The table is built once and never changes, so calls share no other state and need
 * no particular order.
 */
#include "serverconfig.h"

#include "appversion/appversion.h"

#include <QHostAddress>
#include <QList>
#include <QUrl>

#include <functional>

namespace zelka::server {

// Depends on maxImageBytes alone, so raising --max-image-bytes raises this limit with it.
qint64 photoBodyLimit(const ServerConfig &config) {
    // Base64 writes 4 characters for every 3 bytes begun, hence the + 2 that rounds up before the
    // division; dividing first also keeps the product small. The extra 64 KiB is for whatever
    // surrounds the photo. With the default 10485760 bytes: 10485762 / 3 = 3495254, times 4 =
    // 13981016, plus 65536 = 14046552.
    return (config.maxImageBytes + 2) / 3 * 4 + 64 * 1024;
}

std::optional<QString> publicOriginOf(const QString &text) {
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it, so
    // surrounding spaces have to be trimmed first.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare "example.org" fails here because it has no scheme, and "localhost:8080" because
    // "localhost" is read as the scheme. hasQuery() and hasFragment() are true even for a lone "?"
    // or "#", so these are refused too.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(url.path().isEmpty() || url.path() == u"/"))
        return std::nullopt;
    // Copying just scheme, host and port drops a trailing "/", so a path can be appended to the
    // result without doubling it. port() is -1 when the text names none, and setPort(-1) leaves it
    // out again.
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host().toLower());
    origin.setPort(url.port());
    return origin.toString();
}

namespace {

// The numeric limits, each "--flag N" with N at least 1.
struct NumericOption {
    // Points at a string literal, which lives as long as the program, so the table owns no text.
    const char16_t *flag;
    // Receives a number already checked by parseArguments() and does the rest itself: seconds to
    // milliseconds, or a cap before narrowing to int.
    std::function<void(ServerConfig &, qint64)> apply;
};

// Built on the first call and kept until the program ends, so pointers to its entries stay valid.
// A new plain limit needs an entry here and a line in usageText(), but no branch in
// parseArguments().
const QList<NumericOption> &numericOptions() {
    // The int fields are capped with qMin before the cast because n may be far above INT_MAX and
    // would otherwise change value. Workers stop at 64 and the queue at 1000 without an error:
    // "--image-workers 100" gives 64. Flags given in seconds are multiplied by 1000 for their Ms
    // fields, so "--idle-timeout 30" stores 30000.
    static const QList<NumericOption> options{
        {u"--max-json-body", [](ServerConfig &c, qint64 n) { c.maxJsonBodyBytes = n; }},
        {u"--max-image-bytes", [](ServerConfig &c, qint64 n) { c.maxImageBytes = n; }},
        {u"--image-quota-count",
         [](ServerConfig &c, qint64 n) { c.imageQuotaCount = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--image-quota-bytes", [](ServerConfig &c, qint64 n) { c.imageQuotaBytes = n; }},
        {u"--image-workers", [](ServerConfig &c, qint64 n) { c.imageWorkers = int(qMin<qint64>(n, 64)); }},
        {u"--image-queue", [](ServerConfig &c, qint64 n) { c.imageQueue = int(qMin<qint64>(n, 1000)); }},
        {u"--idle-timeout", [](ServerConfig &c, qint64 n) { c.idleTimeoutMs = n * 1000; }},
        {u"--header-timeout", [](ServerConfig &c, qint64 n) { c.headerTimeoutMs = n * 1000; }},
        {u"--min-body-rate", [](ServerConfig &c, qint64 n) { c.minBodyBytesPerSecond = n; }},
        {u"--min-body-average", [](ServerConfig &c, qint64 n) { c.minBodyAverageBytesPerSecond = n; }},
        {u"--max-connections-per-address",
         [](ServerConfig &c, qint64 n) { c.maxConnectionsPerAddress = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--max-uploads-per-address",
         [](ServerConfig &c, qint64 n) { c.maxUploadsPerAddress = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--max-connections",
         [](ServerConfig &c, qint64 n) { c.maxConnections = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--login-max-failures",
         [](ServerConfig &c, qint64 n) { c.loginMaxFailures = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--login-slow-after",
         [](ServerConfig &c, qint64 n) { c.loginSlowAfterFailures = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--login-delay", [](ServerConfig &c, qint64 n) { c.loginDelayMs = n * 1000; }},
        {u"--login-max-delay", [](ServerConfig &c, qint64 n) { c.loginMaxDelayMs = n * 1000; }},
        {u"--login-address-max-failures",
         [](ServerConfig &c, qint64 n) { c.loginAddressMaxFailures = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--join-max-failures",
         [](ServerConfig &c, qint64 n) { c.joinMaxFailures = int(qMin<qint64>(n, INT_MAX)); }},
        {u"--join-overall-max-failures",
         [](ServerConfig &c, qint64 n) { c.joinOverallMaxFailures = int(qMin<qint64>(n, INT_MAX)); }},
    };
    return options;
}

// Gives the table entry for a flag, or nullptr, which parseArguments() takes to mean an unknown
// option. The caller must not delete the entry.
const NumericOption *numericOption(const QString &flag) {
    for (const NumericOption &option : numericOptions()) {
        // The whole name must match, so "--max-connections" is not mistaken for
        // "--max-connections-per-address" and the order of the table does not matter.
        if (flag == QStringView(option.flag))
            return &option;
    }
    return nullptr;
}

} // namespace

// The defaults quoted in this text are typed by hand, not read from ServerConfig: 1048576 here is
// 1024 * 1024 there. Changing a default means changing both.
QString usageText() {
    return QStringLiteral(
        "Usage : ZelkaServer [--port N] [--host 127.0.0.1] [--db CHEMIN] [--test-routes]\n"
        "                    [--access-ttl SECONDES] [--pbkdf2-iterations N] [--app-version NOM]\n"
        "                    [--app-build N] [--app-min-build N] [--app-download-url URL]\n"
        "                    [--app-notes TEXTE] [--upload-preset NOM] [--public-host NOM]\n"
        "                    [--public-origin URL]\n"
        "                    [--platform-admin EMAIL]\n"
        "                    [--max-json-body OCTETS] [--max-image-bytes OCTETS] [--image-quota-count N]\n"
        "                    [--image-quota-bytes OCTETS] [--idle-timeout SECONDES]\n"
        "                    [--header-timeout SECONDES] [--min-body-rate OCTETS]\n"
        "                    [--min-body-average OCTETS]\n"
        "                    [--image-workers N] [--image-queue N]\n"
        "                    [--max-connections-per-address N] [--max-connections N]\n"
        "                    [--max-uploads-per-address N]\n"
        "                    [--login-max-failures N] [--login-address-max-failures N]\n"
        "                    [--login-slow-after N] [--login-delay SECONDES] [--login-max-delay SECONDES]\n"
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
        "  --public-host NOM     nom d'hôte accepté en plus de l'adresse d'écoute (répétable)\n"
        "  --public-origin URL   origine publique des pages de vérification (http(s)://hôte[:port] ;\n"
        "                        par défaut l'adresse d'écoute) ; son hôte est aussi accepté\n"
        "  --platform-admin EMAIL  le compte de cet e-mail administre la plateforme (répétable)\n"
        "  --max-json-body OCTETS          corps JSON le plus grand (1048576 par défaut)\n"
        "  --max-image-bytes OCTETS        photo la plus grande (10485760 par défaut)\n"
        "  --image-quota-count N           images par organisation et par 24 h (200 par défaut)\n"
        "  --image-quota-bytes OCTETS      octets d'images par organisation et par 24 h (500 Mo par défaut)\n"
        "  --image-workers N               images décodées en même temps (2 par défaut)\n"
        "  --image-queue N                 images en attente au-delà, puis 503 (8 par défaut)\n"
        "  --idle-timeout SECONDES         fermeture d'une connexion inactive (30 par défaut)\n"
        "  --header-timeout SECONDES       en-têtes d'une requête complets après son premier octet (10)\n"
        "  --min-body-rate OCTETS          débit minimal d'un corps, par seconde (1024 par défaut)\n"
        "  --min-body-average OCTETS       débit moyen minimal d'un corps sur toute sa longueur, par\n"
        "                                  seconde (16384 par défaut)\n"
        "  --max-connections-per-address N connexions ouvertes par adresse (64 par défaut)\n"
        "  --max-connections N             connexions ouvertes en tout (512 par défaut)\n"
        "  --max-uploads-per-address N     corps volumineux (images) reçus à la fois par adresse (2)\n"
        "  --login-max-failures N          échecs de connexion par identifiant et adresse (5)\n"
        "  --login-address-max-failures N  échecs de connexion par adresse, tous identifiants (20)\n"
        "  --login-slow-after N            échecs par identifiant, toutes adresses, avant d'espacer les "
        "essais (10)\n"
        "  --login-delay SECONDES          premier délai entre deux essais sur un identifiant (1)\n"
        "  --login-max-delay SECONDES      délai le plus long, au-delà 429 (60)\n"
        "  --join-max-failures N           codes d'invitation erronés par adresse (5)\n"
        "  --join-overall-max-failures N   codes d'invitation erronés, toutes adresses (20)\n"
        "  (les limites d'échecs valent sur 10 minutes glissantes)\n");
}

// A flag given twice keeps its last value, except --public-host and --platform-admin, which add to
// their lists. On failure the result still carries the settings read before the bad argument, so a
// caller must look at ok before using config.
ParsedArgs parseArguments(const QStringList &arguments) {
    ParsedArgs result;
    // Marks the shared result as failed and returns a copy of it, which lets each branch leave
    // with a single "return fail(...)".
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        return result;
    };

    // Starts at 1 to skip the program name. takeValue() also moves i forward when it uses up the
    // next argument.
    for (int i = 1; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        QString inlineValue;
        bool hasInline = false;
        // Accepts "--flag=value" beside "--flag value".
        if (arg.startsWith(u"--") && arg.contains(u'=')) {
            // Splits at the first "=", so a value may contain more of them: "--db=a=b" gives the
            // path "a=b".
            const qsizetype eq = arg.indexOf(u'=');
            // The value must be cut out before arg is shortened to the flag name on the next line.
            inlineValue = arg.mid(eq + 1);
            arg = arg.left(eq);
            // Kept apart from inlineValue because "--app-notes=" does give a value, an empty one.
            hasInline = true;
        }
        // Fetches the value of the current flag from either form. Call it at most once per flag:
        // in the separate form a second call would swallow the following argument.
        auto takeValue = [&](QString *out) -> bool {
            if (hasInline) {
                *out = inlineValue;
                // i stays where it is, so the next argument is read as a flag of its own.
                return true;
            }
            // The flag was the last argument and has no value. Otherwise the next argument is
            // taken as it stands, even if it begins with "--".
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments[++i];
            return true;
        };

        QString value;
        if (arg == u"--help" || arg == u"-h") {
            // Parsing goes on after this, so a later bad argument can still give ok == false with
            // helpRequested set.
            result.helpRequested = true;
        } else if (arg == u"--test-routes") {
            result.config.testRoutes = true;
        } else if (arg == u"--port") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--port attend un numéro de port"));
            const uint port = value.toUInt(&ok);
            // The range is checked before the cast to quint16, which would turn 65536 into 0, the
            // value that means any free port. An empty or negative text fails through ok.
            if (!ok || port > 65535)
                return fail(QStringLiteral("Port invalide : %1").arg(value));
            result.config.port = quint16(port);
        } else if (arg == u"--host") {
            if (!takeValue(&value))
                return fail(QStringLiteral("--host attend une adresse"));
            // setAddress() reads numeric addresses and resolves no names, which is why "localhost"
            // is translated by hand, to 127.0.0.1.
            QHostAddress address;
            if (value == u"localhost")
                address = QHostAddress(QHostAddress::LocalHost);
            else if (!address.setAddress(value))
                return fail(QStringLiteral("Adresse invalide : %1").arg(value));
            if (!address.isLoopback())
                return fail(QStringLiteral(
                    "Le serveur n'écoute que sur une adresse de boucle locale (127.0.0.1, ::1)"));
            // Stores Qt's own spelling of the address, not the text typed.
            result.config.host = address.toString();
        } else if (arg == u"--db") {
            // An empty path is refused because an empty dbPath selects the in-memory database, and
            // "--db=" would then lose its data at exit.
            if (!takeValue(&value) || value.isEmpty())
                return fail(QStringLiteral("--db attend un chemin de fichier"));
            result.config.dbPath = value;
        } else if (arg == u"--access-ttl") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--access-ttl attend un nombre de secondes"));
            const qlonglong ttl = value.toLongLong(&ok);
            // ok is false for text that is not a number and for one too large for 64 bits.
            if (!ok || ttl < 1)
                return fail(QStringLiteral("Durée invalide : %1").arg(value));
            result.config.accessTtlSeconds = ttl;
        } else if (arg == u"--pbkdf2-iterations") {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("--pbkdf2-iterations attend un nombre"));
            const int n = value.toInt(&ok);
            // toInt() also fails for a number beyond the int range, so nothing is cut off on the
            // way to passwordIterations.
            if (!ok || n < 1)
                return fail(QStringLiteral("Nombre de tours invalide : %1").arg(value));
            result.config.passwordIterations = n;
        } else if (arg == u"--app-version" || arg == u"--app-notes" || arg == u"--upload-preset") {
            if (!takeValue(&value))
                return fail(QStringLiteral("%1 attend un texte").arg(arg));
            // The version name and the notes are stored as typed and may be empty. The preset is
            // trimmed and must have something left.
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
            // Zero is valid here, unlike in the numeric table, since it is the default of
            // appMinBuildNumber. Both targets are int members, so the conditional expression below
            // yields the chosen field itself and the assignment writes to it.
            if (!ok || build < 0)
                return fail(QStringLiteral("Numéro de build invalide : %1").arg(value));
            (arg == u"--app-build" ? result.config.appBuildNumber : result.config.appMinBuildNumber) = build;
        } else if (arg == u"--app-download-url") {
            if (!takeValue(&value))
                return fail(QStringLiteral("--app-download-url attend une adresse"));
            // Tested before it is stored, so appDownloadUrl keeps its default unless the new
            // address passes.
            if (!isServableDownloadUrl(value))
                return fail(
                    QStringLiteral("Adresse de téléchargement refusée (https uniquement) : %1").arg(value));
            result.config.appDownloadUrl = value;
        } else if (arg == u"--public-origin") {
            if (!takeValue(&value))
                return fail(QStringLiteral("--public-origin attend une adresse"));
            const std::optional<QString> origin = publicOriginOf(value);
            if (!origin)
                return fail(
                    QStringLiteral("Origine publique refusée (http(s)://hôte[:port]) : %1").arg(value));
            result.config.publicOrigin = *origin;
            // The pages it serves are asked for under that name.
            result.config.publicHosts.append(QUrl(*origin).host().toLower());
        } else if (arg == u"--public-host") {
            if (!takeValue(&value) || value.trimmed().isEmpty())
                return fail(QStringLiteral("--public-host attend un nom d'hôte"));
            // Lower-cased like the host taken from --public-origin, so the list holds a single
            // spelling of a name.
            result.config.publicHosts.append(value.trimmed().toLower());
        } else if (arg == u"--platform-admin") {
            // An "@" is all that is required; the address is not checked further.
            if (!takeValue(&value) || !value.contains(u'@'))
                return fail(QStringLiteral("--platform-admin attend une adresse e-mail"));
            result.config.platformAdmins.append(value.trimmed().toLower());
        } else if (const NumericOption *option = numericOption(arg)) {
            bool ok = false;
            if (!takeValue(&value))
                return fail(QStringLiteral("%1 attend un nombre").arg(arg));
            // Read as 64 bits whatever the target field, so that the bounds below see the real
            // number and not a shortened one.
            const qlonglong n = value.toLongLong(&ok);
            // The ceiling, 2^40 = 1099511627776, leaves room for later arithmetic: times 1000 it
            // is about 1.1e15, well inside qint64, and photoBodyLimit() cannot overflow either.
            // Zero is refused, so no limit in the table can be set to 0 from the command line.
            if (!ok || n < 1 || n > (qlonglong(1) << 40))
                return fail(QStringLiteral("Valeur invalide pour %1 : %2").arg(arg, value));
            // The stored value may be lower than n: "--max-connections 5000000000" passes the
            // check above and is stored as 2147483647.
            option->apply(result.config, n);
        } else {
            // Quotes arguments[i] rather than arg, so the message shows the whole text including
            // any "=value". No value was taken in this branch, so i still points at it. A stray
            // word without dashes ends up here too.
            return fail(QStringLiteral("Option inconnue : %1").arg(arguments[i]));
        }
    }
    // Reached when no argument failed, with ok still true from its initialiser; an empty command
    // line gives the plain defaults.
    return result;
}

} // namespace zelka::server
