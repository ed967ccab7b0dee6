/*
 * Keeps one list of declared names and works out from it how long a stored key lives. The three
 * declare calls differ only in the shape they pass to add, which merges repeats and stops the
 * program on contradictory lifetimes. Lookups walk the whole list and treat a record list's name
 * as an exact key.
 */
#include "key_lifetimes.h"

#include <QtGlobal>

namespace {
// Filled by the declarations while the library loads, read afterwards.
QList<KeyLifetimes::Declaration> &registry() {
    // Built at the first call, so a static initialiser in another source file can declare a key
    // whatever the load order.
    static QList<KeyLifetimes::Declaration> declarations;
    return declarations;
}

bool add(const QString &name, KeyLifetimes::Shape shape, KeyLifetime lifetime, const char *reason) {
    for (KeyLifetimes::Declaration &known : registry()) {
        // Key and Records count as one kind, so a key and a list of the same name share an entry;
        // a prefix spelled the same keeps its own.
        if (known.name != name ||
            (known.shape == KeyLifetimes::Shape::Prefix) != (shape == KeyLifetimes::Shape::Prefix))
            continue;
        if (known.lifetime != lifetime)
            qFatal("Stored key \"%s\" declared both %s and %s", qPrintable(name),
                   qPrintable(KeyLifetimes::nameOf(known.lifetime)),
                   qPrintable(KeyLifetimes::nameOf(lifetime)));
        // A key that is also a record list's name is cleared as a list too.
        if (shape == KeyLifetimes::Shape::Records)
            known.shape = shape;
        return true;
    }
    registry().append({name, shape, lifetime, QString::fromUtf8(reason)});
    return true;
}
} // namespace

bool KeyLifetimes::declare(const QString &key, KeyLifetime lifetime, const char *reason) {
    return add(key, Shape::Key, lifetime, reason);
}

bool KeyLifetimes::declarePrefix(const QString &prefix, KeyLifetime lifetime, const char *reason) {
    return add(prefix, Shape::Prefix, lifetime, reason);
}

bool KeyLifetimes::declareRecords(const QString &list, KeyLifetime lifetime, const char *reason) {
    return add(list, Shape::Records, lifetime, reason);
}

std::optional<KeyLifetime> KeyLifetimes::lifetimeOf(const QString &key) {
    std::optional<KeyLifetime> found;
    // Below zero so that even an empty prefix can match. With "pos_" and "pos_ventes_" declared,
    // "pos_ventes_7" takes the lifetime of the second, 11 characters against 4.
    qsizetype longest = -1;
    for (const Declaration &d : registry()) {
        if (d.shape != Shape::Prefix) {
            // An exact name wins at once, even over a prefix already found.
            if (d.name == key)
                return d.lifetime;
        } else if (d.name.size() > longest && key.startsWith(d.name)) {
            longest = d.name.size();
            found = d.lifetime;
        }
    }
    return found;
}

QStringList KeyLifetimes::recordLists(KeyLifetime lifetime) {
    QStringList lists;
    for (const Declaration &d : registry())
        if (d.shape == Shape::Records && d.lifetime == lifetime)
            lists.append(d.name);
    return lists;
}

QList<KeyLifetimes::Declaration> KeyLifetimes::declarations() {
    return registry();
}

QString KeyLifetimes::nameOf(KeyLifetime lifetime) {
    switch (lifetime) {
    case KeyLifetime::Device:
        return QStringLiteral("device");
    case KeyLifetime::Account:
        return QStringLiteral("account");
    case KeyLifetime::Session:
        return QStringLiteral("session");
    }
    return {};
}
