#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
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

// The source with comments and literals blanked out (line breaks kept), so
// that brackets inside them are not read as code.
QString codeOnly(const QString &src) {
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
            blank(i + 1, end - 1);
            i = end;
        } else if (src[i] == u'"' || (src[i] == u'\'' && !(i > 0 && src[i - 1].isLetterOrNumber()))) {
            // A quote after a digit or letter is a digit separator (1'000).
            const QChar quote = src[i];
            qsizetype j = i + 1;
            while (j < n && src[j] != quote && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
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

} // namespace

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
        QStringList offences;
        for (const char *tree : {"app", "host", "server", "tests", "bench"}) {
            QDirIterator it(QStringLiteral(ZELKA_SOURCE_DIR "/") + QLatin1String(tree),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QString relative = path.mid(qsizetype(sizeof(ZELKA_SOURCE_DIR)));
                for (const Finding &f : temporariesAroundAwaits(QString::fromUtf8(file.readAll())))
                    offences.append(QStringLiteral("%1:%2: %3 in a co_await statement")
                                        .arg(relative)
                                        .arg(f.line)
                                        .arg(f.what));
            }
        }
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(SourceRulesTest)
#include "tst_source_rules.moc"
