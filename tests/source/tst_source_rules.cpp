#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Rules about the sources themselves, checked over the whole tree.
//
// No lambda and no braced initialiser in a statement that holds a co_await.
// GCC 12 (Debian 12's compiler) destroys an aggregate temporary built in a
// co_await expression twice: a lambda's closure, `Options{...}` or `f({})`
// for an aggregate parameter. One bitwise copy of it is destroyed beside
// the original, so whatever it holds is released once too often: a captured
// QPointer freed the guard block of a screen's model while the QML engine
// still used it, and the engine's collector crashed after the next sign-in.
// Such a value is built on its own line, named, then passed.

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The source with comments and, unless `keepLiterals`, literals blanked out
// (line breaks kept), so that brackets inside them are not read as code.
QString codeOnly(const QString &src, bool keepLiterals = false) {
    QString out = src;
    const qsizetype n = src.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        if (src.mid(i, 2) == u"//") {
            qsizetype end = src.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (src.mid(i, 2) == u"/*") {
            qsizetype end = src.indexOf(u"*/", i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (src.mid(i, 2) == u"R\"" &&
                   (i == 0 || !isWordChar(src[i - 1]) || src[i - 1] == u'8' || src[i - 1] == u'u' ||
                    src[i - 1] == u'U' || src[i - 1] == u'L')) {
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString delimiter = u')' + src.mid(i + 2, open - i - 2) + u'"';
            qsizetype end = open < 0 ? -1 : src.indexOf(delimiter, open);
            end = end < 0 ? n : end + delimiter.size();
            if (!keepLiterals)
                blank(i + 1, end - 1);
            i = end;
        } else if (src[i] == u'"' || (src[i] == u'\'' && !(i > 0 && src[i - 1].isLetterOrNumber()))) {
            // A quote after a digit or letter is a digit separator (1'000).
            const QChar quote = src[i];
            qsizetype j = i + 1;
            while (j < n && src[j] != quote && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            if (!keepLiterals)
                blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The token that ends just before position k: a word, or one character.
QString tokenBefore(const QString &s, qsizetype k) {
    qsizetype j = k - 1;
    while (j >= 0 && s[j].isSpace())
        --j;
    if (j < 0)
        return {};
    if (!isWordChar(s[j]))
        return QString(s[j]);
    const qsizetype end = j;
    while (j >= 0 && isWordChar(s[j]))
        --j;
    return s.mid(j + 1, end - j);
}

// Whether the brace at k opens a value (Type{...}, f({...}), = {...})
// rather than a block (a body, a branch, a lambda's body after its return type).
bool opensValue(const QString &s, qsizetype k) {
    static const QRegularExpression trailingReturnType(QStringLiteral("->\\s*[\\w:<>,\\s*&]*$"));
    if (trailingReturnType.match(s.mid(std::max<qsizetype>(0, k - 200), std::min<qsizetype>(k, 200)))
            .hasMatch())
        return false;
    static const QStringList blockBefore{
        QStringLiteral(")"),       QStringLiteral(";"),        QStringLiteral("{"),
        QStringLiteral("}"),       QStringLiteral(":"),        QStringLiteral(""),
        QStringLiteral("else"),    QStringLiteral("try"),      QStringLiteral("do"),
        QStringLiteral("const"),   QStringLiteral("noexcept"), QStringLiteral("override"),
        QStringLiteral("mutable"), QStringLiteral("final")};
    return !blockBefore.contains(tokenBefore(s, k));
}

qsizetype matchingOpen(const QString &s, qsizetype close) {
    int depth = 0;
    for (qsizetype j = close; j >= 0; --j) {
        if (s[j] == u'}')
            ++depth;
        else if (s[j] == u'{' && --depth == 0)
            return j;
    }
    return -1;
}

// The statement around position pos: back to the previous statement's end
// or the enclosing block's brace, on to its semicolon or closing bracket.
std::pair<qsizetype, qsizetype> statementAround(const QString &s, qsizetype pos) {
    int depth = 0;
    qsizetype i = pos - 1;
    for (; i >= 0; --i) {
        const QChar c = s[i];
        if (c == u')' || c == u']') {
            ++depth;
        } else if (c == u'(' || c == u'[') {
            if (depth > 0)
                --depth;
        } else if (c == u'}' && depth == 0) {
            const qsizetype open = matchingOpen(s, i);
            if (open < 0 || !opensValue(s, open))
                break;
            i = open;
        } else if (c == u'{' && depth == 0) {
            if (!opensValue(s, i))
                break;
        } else if (c == u';' && depth == 0) {
            break;
        }
    }
    const qsizetype start = i + 1;
    depth = 0;
    qsizetype j = pos;
    for (; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == u';' && depth == 0) {
            break;
        }
    }
    return {start, j};
}

struct Finding {
    int line;
    QString what;
};

QList<Finding> temporariesAroundAwaits(const QString &source) {
    const QString s = codeOnly(source);
    static const QRegularExpression await(QStringLiteral("\\bco_await\\b"));
    static const QStringList lambdaAfter{QStringLiteral("("), QStringLiteral(","), QStringLiteral("="),
                                         QStringLiteral(""),  QStringLiteral("{"), QStringLiteral("return")};
    QList<Finding> found;
    for (auto it = await.globalMatch(s); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        const auto [start, end] = statementAround(s, at);
        const QString statement = s.mid(start, end - start);
        QString what;
        for (qsizetype k = 0; k < statement.size() && what.isEmpty(); ++k) {
            if (statement[k] == u'[' && statement.mid(k, 2) != u"[[" &&
                lambdaAfter.contains(tokenBefore(statement, k)))
                what = QStringLiteral("a lambda");
            else if (statement[k] == u'{' && !tokenBefore(statement, k).isEmpty() && opensValue(statement, k))
                what = QStringLiteral("a braced initialiser");
        }
        if (!what.isEmpty())
            found.append({int(s.left(at).count(u'\n')) + 1, what});
    }
    return found;
}

// No co_await as an operand of `&&`, `||` or `?:`. GCC 12 keeps the state
// of such an await in the wrong place of the coroutine's frame: the quote
// form's catalogue resumed `if (!co_await a() && !co_await b())` at an
// invalid address in the optimised build only. Each await is a statement
// of its own, its result named, and the condition reads the names.

// The full statement around position pos: from its start (as for the
// temporaries) on to its semicolon, the block it opens, or the bracket
// that closes around it.
std::pair<qsizetype, qsizetype> fullStatementAround(const QString &s, qsizetype pos) {
    const qsizetype start = statementAround(s, pos).first;
    int depth = 0;
    qsizetype j = start;
    for (; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c == u'{' && depth == 0 && !opensValue(s, j))
            break;
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == u';' && depth == 0) {
            break;
        }
    }
    return {start, j};
}

// "&&", "||" or "?:" when the await at `at` is an operand of one of them:
// the operator sits in a bracket that holds the await, with no comma of
// that bracket between them (a comma starts another argument).
QString conditionalAround(const QString &s, qsizetype at) {
    const auto [start, end] = fullStatementAround(s, at);
    // Each position's innermost bracket, by its opening position (start - 1
    // for the statement itself), and the commas of each bracket.
    QList<qsizetype> innermost(end - start);
    QHash<qsizetype, QList<qsizetype>> commas;
    QList<qsizetype> open{start - 1};
    for (qsizetype k = start; k < end; ++k) {
        const QChar c = s[k];
        if (c == u')' || c == u']' || c == u'}') {
            if (open.size() > 1)
                open.removeLast();
        }
        innermost[k - start] = open.last();
        if (c == u'(' || c == u'[' || c == u'{')
            open.append(k);
        else if (c == u',')
            commas[open.last()].append(k);
    }
    // The brackets that hold the await: each one opened before it and not
    // closed by then, and the statement itself.
    QSet<qsizetype> holdsAwait{start - 1};
    int depth = 0;
    for (qsizetype k = at - 1; k >= start; --k) {
        const QChar c = s[k];
        if (c == u')' || c == u']' || c == u'}')
            ++depth;
        else if ((c == u'(' || c == u'[' || c == u'{') && depth > 0)
            --depth;
        else if (c == u'(' || c == u'[' || c == u'{')
            holdsAwait.insert(k);
    }
    for (qsizetype k = start; k + 1 < end; ++k) {
        QString op;
        if (s.mid(k, 2) == u"&&") {
            // `auto &&value = co_await …` declares a reference.
            if (tokenBefore(s, k) == u"auto")
                continue;
            op = QStringLiteral("&&");
        } else if (s.mid(k, 2) == u"||") {
            op = QStringLiteral("||");
        } else if (s[k] == u'?') {
            op = QStringLiteral("?:");
        } else {
            continue;
        }
        const qsizetype bracket = innermost[k - start];
        if (!holdsAwait.contains(bracket))
            continue;
        bool apart = false;
        for (qsizetype comma : commas.value(bracket))
            apart = apart || (comma > std::min(k, at) && comma < std::max(k, at));
        if (!apart)
            return op;
        ++k;
    }
    return {};
}

QList<Finding> awaitsInConditionals(const QString &source) {
    const QString s = codeOnly(source);
    static const QRegularExpression await(QStringLiteral("\\bco_await\\b"));
    QList<Finding> found;
    for (auto it = await.globalMatch(s); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        const QString op = conditionalAround(s, at);
        if (!op.isEmpty())
            found.append({int(s.left(at).count(u'\n')) + 1, QStringLiteral("an operand of ") + op});
    }
    return found;
}

// Which part of the app a file depends on, read from its text.
//
// A piece two features need lives in app/core, and app/core depends on no
// feature (nor on the app root, app/main): otherwise every feature drags in
// the ones core names, and a change to one feature rebuilds and retests
// another. Features may use one another's public services, but never in a
// circle: two features that need each other are one feature cut in two, and
// the next one to join them finds no place to start.
//
// A file uses another part of the app when it includes one of its headers
// (by path, or by bare name, since every header folder of the library is on
// the include path), when its QML uses a type another part defines (a QML
// file or a C++ class registered to QML: the whole app is one QML module, so
// there is no import to read), or when it names another feature's file in a
// text (a screen registered by path) or in its part.cmake (files listed by
// another feature's build).
struct Use {
    QString from; // relative to app/
    int line;
    QString how;  // "includes", "uses the QML type", "names"
    QString what; // as written
    QString to;   // the part of the app it reaches, "core" or "features/pos"
};

// "core", "main", "features/pos", ...; empty for the files at app/'s top.
QString partOf(const QString &path) {
    const QStringList parts = path.split(u'/');
    if (parts.size() > 2 && parts[0] == u"features")
        return parts[0] + u'/' + parts[1];
    return parts.size() > 1 ? parts[0] : QString();
}

bool isFeature(const QString &part) {
    return part.startsWith(u"features/");
}

int lineAt(const QString &text, qsizetype pos) {
    return int(text.left(pos).count(u'\n')) + 1;
}

// The app's sources by their path relative to app/: C++, QML, part.cmake.
QMap<QString, QString> readAppTree(const QString &root) {
    QMap<QString, QString> files;
    QDirIterator it(root,
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml"),
                     QStringLiteral("part.cmake")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    return files;
}

QList<Use> usesIn(const QMap<QString, QString> &files) {
    QHash<QString, QStringList> headersByName;
    QHash<QString, QString> qmlTypes; // name -> defining file
    static const QRegularExpression namedElement(
        QStringLiteral("\\bQML_NAMED_ELEMENT\\s*\\(\\s*(\\w+)\\s*\\)"));
    static const QRegularExpression element(QStringLiteral("\\bQML_ELEMENT\\b"));
    static const QRegularExpression classHead(
        QStringLiteral("\\b(?:class|struct)\\s+(?:\\w+_EXPORT\\s+)?(\\w+)"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &path = it.key();
        const QString name = path.section(u'/', -1);
        if (path.endsWith(u".qml")) {
            qmlTypes.insert(name.chopped(4), path);
        } else if (path.endsWith(u".h")) {
            headersByName[name].append(path);
            const QString code = codeOnly(it.value());
            for (auto m = namedElement.globalMatch(code); m.hasNext();)
                qmlTypes.insert(m.next().captured(1), path);
            for (auto m = element.globalMatch(code); m.hasNext();) {
                const qsizetype at = m.next().capturedStart();
                QString owner;
                for (auto c = classHead.globalMatch(code.left(at)); c.hasNext();)
                    owner = c.next().captured(1);
                if (!owner.isEmpty())
                    qmlTypes.insert(owner, path);
            }
        }
    }

    auto resolve = [&](const QString &from, const QString &written) -> QString {
        const QString dir = from.contains(u'/') ? from.section(u'/', 0, -2) + u'/' : QString();
        for (const QString &candidate : {QDir::cleanPath(dir + written), QDir::cleanPath(written),
                                         QDir::cleanPath(QStringLiteral("core/") + written)})
            if (files.contains(candidate))
                return candidate;
        const QStringList sameName = headersByName.value(written.section(u'/', -1));
        return sameName.size() == 1 ? sameName.first() : QString();
    };

    static const QRegularExpression include(QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    // A feature's file, or one of the app root's (not features/main's).
    static const QRegularExpression appPath(
        QStringLiteral("\\bfeatures/[a-z0-9_]+/[\\w./-]+|(?<!features/)\\bmain/\\w+\\.(?:qml|h|cpp)\\b"));
    static const QRegularExpression typeUse(QStringLiteral("\\b([A-Z]\\w*)\\s*[{.]"));
    QList<Use> uses;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &from = it.key();
        if (from.endsWith(u"part.cmake")) {
            static const QRegularExpression comment(QStringLiteral("#[^\\n]*"));
            const QString text = QString(it.value()).replace(comment, QString());
            for (auto m = appPath.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                uses.append({from, lineAt(text, hit.capturedStart()), QStringLiteral("names"), hit.captured(),
                             partOf(hit.captured())});
            }
            continue;
        }
        const QString text = codeOnly(it.value(), true);
        if (from.endsWith(u".qml")) {
            const QString code = codeOnly(it.value());
            for (auto m = typeUse.globalMatch(code); m.hasNext();) {
                const auto hit = m.next();
                const QString defined = qmlTypes.value(hit.captured(1));
                if (!defined.isEmpty() && defined != from)
                    uses.append({from, lineAt(code, hit.capturedStart()), QStringLiteral("uses the QML type"),
                                 hit.captured(1), partOf(defined)});
            }
        } else {
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                const QString target = resolve(from, hit.captured(1));
                if (!target.isEmpty())
                    uses.append({from, lineAt(text, hit.capturedStart()), QStringLiteral("includes"),
                                 hit.captured(1), partOf(target)});
            }
        }
        // Paths in texts (includes are read above, by what they resolve to).
        const QString texts = QString(text).replace(include, QString());
        for (auto m = appPath.globalMatch(texts); m.hasNext();) {
            const auto hit = m.next();
            uses.append({from, lineAt(texts, hit.capturedStart()), QStringLiteral("names"), hit.captured(),
                         partOf(hit.captured())});
        }
    }
    return uses;
}

QString describe(const Use &use) {
    return QStringLiteral("%1:%2 %3 %4").arg(use.from).arg(use.line).arg(use.how, use.what);
}

// Every use of a feature or of the app root by app/core.
QList<Use> coreUsesOfFeatures(const QList<Use> &uses) {
    QList<Use> found;
    for (const Use &use : uses)
        if (partOf(use.from) == u"core" && (isFeature(use.to) || use.to == u"main"))
            found.append(use);
    return found;
}

// Features that depend on each other, directly or around a longer circle:
// one circle per group of such features, as the uses that close it.
QList<QList<Use>> featureCircles(const QList<Use> &uses) {
    QMap<QString, QMap<QString, Use>> edges; // from -> to -> first use
    for (const Use &use : uses) {
        const QString from = partOf(use.from);
        if (isFeature(from) && isFeature(use.to) && from != use.to && !edges[from].contains(use.to))
            edges[from].insert(use.to, use);
    }
    // The shortest path of uses from `start` to `goal`, empty when none.
    auto path = [&](const QString &start, const QString &goal) {
        QMap<QString, Use> reachedBy;
        QStringList queue{start};
        QSet<QString> seen{start};
        while (!queue.isEmpty()) {
            const QString at = queue.takeFirst();
            for (auto e = edges.value(at).cbegin(); e != edges.value(at).cend(); ++e) {
                if (e.key() == goal) {
                    QList<Use> chain{e.value()};
                    for (QString back = at; back != start;) {
                        const Use &step = reachedBy[back];
                        chain.prepend(step);
                        back = partOf(step.from);
                    }
                    return chain;
                }
                if (!seen.contains(e.key())) {
                    seen.insert(e.key());
                    reachedBy.insert(e.key(), e.value());
                    queue.append(e.key());
                }
            }
        }
        return QList<Use>();
    };
    QList<QList<Use>> circles;
    QSet<QString> inACircle;
    for (auto node = edges.cbegin(); node != edges.cend(); ++node) {
        if (inACircle.contains(node.key()) || path(node.key(), node.key()).isEmpty())
            continue;
        // The features on a path back to this one form its group; its
        // shortest circle is shown.
        QList<Use> shortest;
        for (auto other = edges.cbegin(); other != edges.cend(); ++other) {
            if (path(node.key(), other.key()).isEmpty() || path(other.key(), node.key()).isEmpty())
                continue;
            inACircle.insert(other.key());
            const QList<Use> circle = path(other.key(), other.key());
            if (shortest.isEmpty() || circle.size() < shortest.size())
                shortest = circle;
        }
        circles.append(shortest);
    }
    return circles;
}

QString circleLine(const QList<Use> &circle) {
    QStringList parts{partOf(circle.first().from)};
    for (const Use &use : circle)
        parts.append(use.to);
    return parts.join(QStringLiteral(" → "));
}

} // namespace

// What `reader` finds in every C++ source of the tree, one line each:
// "path:line: " and `what` with the finding's own text in place of %1.
static QStringList findingsInTree(QList<Finding> (*reader)(const QString &), const QString &what) {
    QStringList offences;
    for (const char *tree : {"app", "host", "server", "tests", "bench"}) {
        QDirIterator it(QStringLiteral(ZELKA_SOURCE_DIR "/") + QLatin1String(tree),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                offences.append(path + QStringLiteral(": cannot be read"));
                continue;
            }
            const QString relative = path.mid(qsizetype(sizeof(ZELKA_SOURCE_DIR)));
            for (const Finding &f : reader(QString::fromUtf8(file.readAll())))
                offences.append(QStringLiteral("%1:%2: ").arg(relative).arg(f.line) + what.arg(f.what));
        }
    }
    return offences;
}

class SourceRulesTest : public QObject {
    Q_OBJECT

  private slots:
    void theReaderFindsTemporariesAroundAwaits_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("found");
        QTest::newRow("lambda argument") << "co_await signOut(c, [self] { return !self.isNull(); });"
                                         << "a lambda";
        QTest::newRow("lambda on the next line")
            << "co_await prefs.update(key,\n    [&](const QVariant &v) {\n"
               "        return v;\n    });"
            << "a lambda";
        QTest::newRow("braced temporary") << "co_await api->post(path, QJsonObject{});"
                                          << "a braced initialiser";
        QTest::newRow("designated initialiser") << "co_await api->post(path, body, Options{.key = key});"
                                                << "a braced initialiser";
        QTest::newRow("braced argument") << "co_await request(path, {}, true);"
                                         << "a braced initialiser";
        QTest::newRow("await inside an initialiser") << "const Pair pair{A(1), co_await next()};"
                                                     << "a braced initialiser";
        QTest::newRow("named first") << "const auto keep = [self] { return true; };\nco_await run(keep);"
                                     << "";
        QTest::newRow("parenthesised temporary") << "co_await api->post(path, QJsonObject());"
                                                 << "";
        QTest::newRow("coroutine lambda body")
            << "const Def d(name, [](Ref &r) -> QCoro::Task<QVariant> {\n    co_return co_await load(r);\n});"
            << "";
        QTest::newRow("block after a condition") << "if (co_await ready()) {\n    run({1, 2});\n}"
                                                 << "";
        QTest::newRow("subscript") << "items[0] = co_await next();"
                                   << "";
        QTest::newRow("attribute") << "[[maybe_unused]] const bool done = co_await next();"
                                   << "";
        QTest::newRow("in a comment") << "// co_await run([x] {});\nrun();"
                                      << "";
        QTest::newRow("in a text") << "const QString s = \"co_await run({})\";"
                                   << "";
        QTest::newRow("in a raw text") << "const char *s = R\"(co_await run([] {}))\";"
                                       << "";
        QTest::newRow("statement before") << "run({1, 2});\nco_await next();"
                                          << "";
    }

    void theReaderFindsTemporariesAroundAwaits() {
        QFETCH(QString, code);
        QFETCH(QString, found);
        const QList<Finding> findings = temporariesAroundAwaits(code);
        QCOMPARE(findings.isEmpty() ? QString() : findings.first().what, found);
    }

    void noTemporaryIsBuiltAroundAnAwait() {
        const QStringList offences =
            findingsInTree(temporariesAroundAwaits, QStringLiteral("%1 in a co_await statement"));
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(u'\n')));
    }

    void theReaderFindsAwaitsInConditionals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("found");
        QTest::newRow("awaits on both sides of &&")
            << "if (!co_await catalogueInitialise(a) && !co_await list().hasRecords(a))\n    co_return;"
            << "an operand of &&";
        QTest::newRow("both branches of ?:")
            << "const bool ok = isFile ? co_await openFile(url) : co_await open(url);"
            << "an operand of ?:";
        QTest::newRow("await after ||") << "if (done || co_await next())\n    run();"
                                        << "an operand of ||";
        QTest::newRow("await inside a call that is an operand")
            << "if (ready && check(co_await next())) {\n    run();\n}"
            << "an operand of &&";
        QTest::newRow("operator on the next line") << "return ready\n    && co_await next();"
                                                   << "an operand of &&";
        QTest::newRow("await first, operator after the call") << "if (valid(co_await load()) || fallback) {}"
                                                              << "an operand of ||";
        QTest::newRow("result named, then the condition")
            << "const bool a = co_await first();\nconst bool b = co_await second();\nif (a && b) {}"
            << "";
        QTest::newRow("operator inside the awaited call") << "co_await run(a && b, c ? d : e);"
                                                          << "";
        QTest::newRow("operator in another argument") << "use(a || b, co_await next());"
                                                      << "";
        QTest::newRow("reference declared") << "auto &&result = co_await next();"
                                            << "";
        QTest::newRow("operator in the block after the condition")
            << "if (co_await ready()) {\n    run(a && b);\n}"
            << "";
        QTest::newRow("in a comment") << "// a && co_await b\nrun();"
                                      << "";
        QTest::newRow("statement before") << "x = a ? b : c;\nco_await next();"
                                          << "";
    }

    void theReaderFindsAwaitsInConditionals() {
        QFETCH(QString, code);
        QFETCH(QString, found);
        const QList<Finding> findings = awaitsInConditionals(code);
        QCOMPARE(findings.isEmpty() ? QString() : findings.first().what, found);
    }

    void noAwaitIsAnOperandOfAConditional() {
        const QStringList offences =
            findingsInTree(awaitsInConditionals, QStringLiteral("co_await as %1 (name its result first)"));
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(u'\n')));
    }

    // Each row is a small tree of files ("path", text, "path", text, ...)
    // and what the reader finds in it.
    void theReaderFindsDependencies_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("found");
        const QString classX = QStringLiteral("class X {};");
        QTest::newRow("core includes a feature")
            << QStringList{"core/shell.cpp", "#include \"features/admin/data/x.h\"",
                           "features/admin/data/x.h", classX}
            << "core: core/shell.cpp:1 includes features/admin/data/x.h";
        QTest::newRow("core includes a feature's header by its bare name")
            << QStringList{"core/a.cpp", "#include <QObject>\n#include \"x.h\"", "features/admin/data/x.h",
                           classX}
            << "core: core/a.cpp:2 includes x.h";
        QTest::newRow("core uses a feature's QML file")
            << QStringList{"core/ui/Card.qml", "Item {\n    PosBubble {}\n}",
                           "features/pos/presentation/PosBubble.qml", "Item {}"}
            << "core: core/ui/Card.qml:2 uses the QML type PosBubble";
        QTest::newRow("core uses a feature's C++ type")
            << QStringList{"core/ui/Card.qml", "Text { text: PosSessions.open }",
                           "features/pos/data/pos_sessions.h",
                           "class APP_EXPORT PosSessions : public QObject {\n    Q_OBJECT\n    "
                           "QML_ELEMENT\n};"}
            << "core: core/ui/Card.qml:1 uses the QML type PosSessions";
        QTest::newRow("core names screens by path")
            << QStringList{"core/nav.cpp", "files{{\"Login\", \"features/auth/presentation/Login.qml\"},\n"
                                           "      {\"Splash\", \"qrc:/qt/qml/Zelka/App/main/Splash.qml\"}};"}
            << "core: core/nav.cpp:1 names features/auth/presentation/Login.qml; "
               "core: core/nav.cpp:2 names main/Splash.qml";
        QTest::newRow("core on its own")
            << QStringList{"core/a.cpp", "#include \"core/b.h\"\n#include \"b.h\"", "core/b.h", classX} << "";
        QTest::newRow("mentions in comments")
            << QStringList{"core/a.cpp",
                           "// #include \"features/pos/data/x.h\"\n/* features/pos/data/x.h */",
                           "core/ui/Card.qml",
                           "// PosBubble {}\nItem {}",
                           "features/pos/data/x.h",
                           classX,
                           "features/pos/presentation/PosBubble.qml",
                           "Item {}"}
            << "";
        QTest::newRow("two features include each other")
            << QStringList{"features/pos/data/a.cpp",
                           "#include \"features/dashboard/data/b.h\"",
                           "features/pos/data/a.h",
                           classX,
                           "features/dashboard/data/b.cpp",
                           "#include \"b.h\"\n#include \"features/pos/data/a.h\"",
                           "features/dashboard/data/b.h",
                           classX}
            << "circle: features/dashboard → features/pos → features/dashboard";
        QTest::newRow("a longer circle, one relative include")
            << QStringList{"features/a/data/a.cpp", "#include \"../../b/data/b.h\"",
                           "features/a/data/a.h",   classX,
                           "features/b/data/b.cpp", "#include \"features/c/data/c.h\"",
                           "features/b/data/b.h",   classX,
                           "features/c/data/c.cpp", "#include \"features/a/data/a.h\"",
                           "features/c/data/c.h",   classX}
            << "circle: features/a → features/b → features/c → features/a";
        QTest::newRow("uses one way only")
            << QStringList{"features/a/data/a.cpp",
                           "#include \"features/b/data/b.h\"\n#include \"features/c/data/c.h\"",
                           "features/b/data/b.cpp",
                           "#include \"features/c/data/c.h\"",
                           "features/b/data/b.h",
                           classX,
                           "features/c/data/c.h",
                           classX,
                           "main/startup.cpp",
                           "#include \"features/a/data/a.h\"",
                           "features/a/data/a.h",
                           classX}
            << "";
        QTest::newRow("a screen registered by path closes a circle")
            << QStringList{"features/disputes/presentation/Detail.qml",
                           "Page {\n    RecordFields {}\n}",
                           "features/notifications/presentation/RecordFields.qml",
                           "Item {}",
                           "features/notifications/data/screens.cpp",
                           "const bool r = reg(\"Detail\", \"features/disputes/presentation/Detail.qml\");"}
            << "circle: features/disputes → features/notifications → features/disputes";
        QTest::newRow("a part.cmake listing another feature's file closes a circle")
            << QStringList{"features/disputes/presentation/Detail.qml",
                           "Page { RecordFields {} }",
                           "features/notifications/presentation/RecordFields.qml",
                           "Item {}",
                           "features/notifications/part.cmake",
                           "# features/legal/x.qml is not read\nlist(APPEND PART_QML\n"
                           "  features/disputes/presentation/Detail.qml\n)"}
            << "circle: features/disputes → features/notifications → features/disputes";
        QTest::newRow("a feature names its own files")
            << QStringList{"features/pos/data/a.cpp",         "reg(\"features/pos/presentation/A.qml\");",
                           "features/pos/part.cmake",         "features/pos/data/a.cpp",
                           "features/pos/presentation/A.qml", "Item { B {} }",
                           "features/pos/presentation/B.qml", "Item {}"}
            << "";
        QTest::newRow("two circles apart")
            << QStringList{"features/a/x.cpp", "#include \"features/b/y.h\"",
                           "features/b/y.h",   "#include \"features/a/x.h\"",
                           "features/a/x.h",   classX,
                           "features/c/x.cpp", "#include \"features/d/y.h\"",
                           "features/d/y.h",   "#include \"features/c/x.h\"",
                           "features/c/x.h",   classX}
            << "circle: features/a → features/b → features/a; circle: features/c → features/d → features/c";
    }

    void theReaderFindsDependencies() {
        QFETCH(QStringList, tree);
        QFETCH(QString, found);
        QMap<QString, QString> files;
        for (qsizetype i = 0; i + 1 < tree.size(); i += 2)
            files.insert(tree[i], tree[i + 1]);
        const QList<Use> uses = usesIn(files);
        QStringList findings;
        for (const Use &use : coreUsesOfFeatures(uses))
            findings.append(QStringLiteral("core: ") + describe(use));
        for (const QList<Use> &circle : featureCircles(uses))
            findings.append(QStringLiteral("circle: ") + circleLine(circle));
        QCOMPARE(findings.join(QStringLiteral("; ")), found);
    }

    void coreDependsOnNoFeature() {
        const QList<Use> found =
            coreUsesOfFeatures(usesIn(readAppTree(QStringLiteral(ZELKA_SOURCE_DIR "/app"))));
        QStringList lines{
            QStringLiteral("app/core must not depend on app/features or app/main: move the shared "
                           "piece into app/core, or let the feature register itself with core.")};
        for (const Use &use : found)
            lines.append(QStringLiteral("  app/") + describe(use));
        QVERIFY2(found.isEmpty(), qPrintable(lines.join(u'\n')));
    }

    void noFeaturesDependOnEachOtherInACircle() {
        const QList<QList<Use>> circles =
            featureCircles(usesIn(readAppTree(QStringLiteral(ZELKA_SOURCE_DIR "/app"))));
        QStringList lines{
            QStringLiteral("Features depend on one another in a circle: move what they share into "
                           "app/core, so that the uses go one way.")};
        for (const QList<Use> &circle : circles) {
            lines.append(QStringLiteral("  ") + circleLine(circle));
            for (const Use &use : circle)
                lines.append(QStringLiteral("    app/") + describe(use));
        }
        QVERIFY2(circles.isEmpty(), qPrintable(lines.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(SourceRulesTest)
#include "tst_source_rules.moc"
