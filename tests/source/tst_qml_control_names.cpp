#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

// Every control of the app's screens and UI kit (a button, a card a tap
// opens, a switch, a check box, a menu entry) gives a screen reader a name
// to read. A control whose words are drawn by texts of its own content, not
// by its `text`, has none unless it says one: the selling screen's product
// cards were read as bare "button"s once their texts became plain texts,
// and so was every button of the kit.
//
// A control is named where it is declared, by its `text` or its
// `Accessible.name`, or by the component it is an instance of: a component
// whose root says its name names every instance, and one whose root takes
// its name from a property of its own (`Accessible.name: toolTip`) names
// the instances that set that property. A tap area (a MouseArea that takes
// clicks, a TapHandler) is a control too, named by its own Accessible.name
// or by the item it lies in; the mouse's back button is not one.
//
// A screen reader also presses what a finger taps. A button takes the
// reader's press by itself; a tap area does not: it, or the item it lies
// in, says its press (`Accessible.onPressAction`), unless it lies in a
// button. That item must not be a pane or a card (a Pane, an AppCard): a
// pane is read as a panel whatever role it is given, and a reader does not
// press a panel. A tap area that only widens a control beside it (a check
// box's label) is hidden from the reader (`Accessible.ignored: true`), who
// presses the control.

namespace {
const QStringList kControls{
    QStringLiteral("AbstractButton"), QStringLiteral("Button"),        QStringLiteral("RoundButton"),
    QStringLiteral("ToolButton"),     QStringLiteral("TabButton"),     QStringLiteral("DelayButton"),
    QStringLiteral("ItemDelegate"),   QStringLiteral("CheckDelegate"), QStringLiteral("RadioDelegate"),
    QStringLiteral("SwitchDelegate"), QStringLiteral("MenuItem"),      QStringLiteral("CheckBox"),
    QStringLiteral("RadioButton"),    QStringLiteral("Switch")};

struct Declaration {
    int line = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    int parent = -1; // index of the declaration it lies in
    QString type;
    QStringList properties; // set at its own level
    QString accessibleName; // what its own Accessible.name says, when it does
    bool root = false;      // the file's root object
};

// The object declarations of one QML source, each with the properties set
// at its own level (a nested object's do not count for it).
QList<Declaration> declarations(const QString &source) {
    static const QRegularExpression opener(QStringLiteral("(^|[\\s:;{])([A-Z][A-Za-z0-9_]*)\\s*\\{"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression property(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)\\s*:"));
    QList<Declaration> found;
    bool seenRoot = false;
    QRegularExpressionMatchIterator it = opener.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype lineStart = source.lastIndexOf(u'\n', match.capturedStart(2)) + 1;
        if (source.mid(lineStart, match.capturedStart(2) - lineStart).contains(u"//"))
            continue;
        Declaration declaration;
        declaration.type = match.captured(2);
        declaration.line = int(source.left(match.capturedStart(2)).count(u'\n')) + 1;
        declaration.root = !seenRoot;
        seenRoot = true;
        int depth = 0;
        QString own; // its own level's text, statement by statement
        declaration.start = match.capturedStart(2);
        qsizetype i = match.capturedEnd() - 1;
        for (; i < source.size(); ++i) {
            const QChar c = source[i];
            if (c == u'{') {
                if (depth == 1)
                    own += u'\n';
                ++depth;
            } else if (c == u'}') {
                if (--depth == 0)
                    break;
            } else if (depth == 1) {
                own += c == u';' ? u'\n' : c;
            }
        }
        declaration.end = i;
        for (int p = int(found.size()) - 1; p >= 0; --p)
            if (found[p].start < declaration.start && found[p].end > declaration.start) {
                declaration.parent = p;
                break;
            }
        for (const QString &statement : own.split(u'\n')) {
            const QRegularExpressionMatch name = property.match(statement);
            if (!name.hasMatch())
                continue;
            declaration.properties.append(name.captured(1));
            if (name.captured(1) == u"Accessible.name")
                declaration.accessibleName = statement.mid(name.capturedEnd()).trimmed();
        }
        found.append(declaration);
    }
    return found;
}

// How a component names its instances: "" when it does not, "*" when it
// names every one, else the property of its own its name comes from.
struct Component {
    QString rootType;
    QString naming;
};

QString namingOf(const Declaration &root) {
    if (root.properties.contains(QStringLiteral("text")))
        return QStringLiteral("*");
    if (root.accessibleName.isEmpty())
        return {};
    static const QRegularExpression bare(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
    return bare.match(root.accessibleName).hasMatch() ? root.accessibleName : QStringLiteral("*");
}

bool isControl(const QString &type, const QHash<QString, Component> &components, int hops = 0) {
    if (kControls.contains(type))
        return true;
    const auto found = components.constFind(type);
    return hops < 8 && found != components.constEnd() && isControl(found->rootType, components, hops + 1);
}

// Qt's containers that take their own role whatever they are given.
bool isPane(const QString &type, const QHash<QString, Component> &components, int hops = 0) {
    static const QStringList panes{QStringLiteral("Pane"),      QStringLiteral("Frame"),
                                   QStringLiteral("GroupBox"),  QStringLiteral("Page"),
                                   QStringLiteral("ToolBar"),   QStringLiteral("Control"),
                                   QStringLiteral("Container"), QStringLiteral("ScrollView")};
    if (panes.contains(type))
        return true;
    const auto found = components.constFind(type);
    return hops < 8 && found != components.constEnd() && isPane(found->rootType, components, hops + 1);
}

// A tap area: a MouseArea that takes clicks, other than the mouse's back
// button, or a TapHandler that takes taps.
bool isTapArea(const Declaration &d) {
    if (d.properties.contains(QStringLiteral("Accessible.ignored")))
        return false;
    if (d.type == u"TapHandler")
        return d.properties.contains(QStringLiteral("onTapped"));
    return d.type == u"MouseArea" && d.properties.contains(QStringLiteral("onClicked")) &&
           !d.properties.contains(QStringLiteral("acceptedButtons"));
}

// Whether the declaration names itself, or its component names it.
bool named(const Declaration &d, const QHash<QString, Component> &components) {
    if (d.properties.contains(QStringLiteral("text")) ||
        d.properties.contains(QStringLiteral("Accessible.name")))
        return true;
    QString type = d.type;
    for (int hops = 0; hops < 8; ++hops) {
        const auto found = components.constFind(type);
        if (found == components.constEnd())
            return false;
        if (found->naming == u"*" || (!found->naming.isEmpty() && d.properties.contains(found->naming)))
            return true;
        type = found->rootType;
    }
    return false;
}

// The controls of the sources that give no name: "file:line Type".
QStringList unnamedControls(const QHash<QString, QString> &sources) {
    QHash<QString, Component> components;
    QHash<QString, QList<Declaration>> parsed;
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it) {
        parsed.insert(it.key(), declarations(it.value()));
        const QList<Declaration> &found = parsed[it.key()];
        if (!found.isEmpty()) {
            const QString name = it.key().section(u'/', -1).section(u'.', 0, 0);
            components.insert(name, {found.first().type, namingOf(found.first())});
        }
    }
    QStringList faults;
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
        for (const Declaration &d : it.value()) {
            if (isTapArea(d)) {
                const Declaration *in = d.parent >= 0 ? &it.value()[d.parent] : nullptr;
                const bool byItsItem = in && named(*in, components);
                if (!d.properties.contains(QStringLiteral("Accessible.name")) && !byItsItem)
                    faults.append(QStringLiteral("%1:%2 %3").arg(it.key()).arg(d.line).arg(d.type));
                const QString press = QStringLiteral("Accessible.onPressAction");
                const Declaration *presser = d.properties.contains(press)                ? &d
                                             : in && in->properties.contains(press)      ? in
                                             : in && isControl(in->type, components) ? in
                                                                                         : nullptr;
                if (!presser)
                    faults.append(QStringLiteral("%1:%2 %3: no press").arg(it.key()).arg(d.line).arg(d.type));
                else if (isPane(presser->type, components))
                    faults.append(QStringLiteral("%1:%2 %3: pressed as a pane")
                                      .arg(it.key())
                                      .arg(presser->line)
                                      .arg(presser->type));
                continue;
            }
            // A component's root is named by its instances, unless it names them.
            if (d.root || !isControl(d.type, components) || named(d, components))
                continue;
            faults.append(QStringLiteral("%1:%2 %3").arg(it.key()).arg(d.line).arg(d.type));
        }
    faults.sort();
    return faults;
}
} // namespace

class TestQmlControlNames : public QObject {
    Q_OBJECT

  private slots:
    void theReaderFindsUnnamedControls_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("unnamed");
        QTest::newRow("text") << "Item {\n    Button { text: \"OK\" }\n}" << QStringList();
        QTest::newRow("drawn words only")
            << "Item {\n    AbstractButton {\n        contentItem: Label { text: \"Bière\" }\n    }\n}"
            << QStringList{"Screen.qml:2 AbstractButton"};
        QTest::newRow("accessible name")
            << "Item {\n    ItemDelegate {\n        Accessible.name: modelData.nom\n    }\n}"
            << QStringList();
        QTest::newRow("on one line") << "Item { Switch { checked: true }; CheckBox { text: \"Manager\" } }"
                                     << QStringList{"Screen.qml:1 Switch"};
        QTest::newRow("a component that names its instances")
            << "Item {\n    Card { nom: \"Bière\" }\n}" << QStringList();
        QTest::newRow("a component named by a property, left unset")
            << "Item {\n    IconButton { iconName: \"add\" }\n    IconButton { toolTip: \"Créer\" }\n}"
            << QStringList{"Screen.qml:2 IconButton"};
        QTest::newRow("a component that leaves it to its instances")
            << "Item {\n    Chip { }\n    Chip { text: \"Bar\" }\n}" << QStringList{"Screen.qml:2 Chip"};
        QTest::newRow("not a control") << "Item {\n    Rectangle { }\n    Label { }\n}" << QStringList();
        QTest::newRow("tap areas")
            << "Item {\n    MouseArea { Accessible.onPressAction: open(); onClicked: open() }\n"
               "    MouseArea { Accessible.name: \"Profil\"; Accessible.onPressAction: open(); onClicked: open() }\n"
               "    Rectangle {\n        Accessible.name: \"Carte\"; Accessible.onPressAction: open()\n        "
               "TapHandler { onTapped: open() }\n    }\n"
               "    Rectangle {\n        Accessible.onPressAction: open()\n        TapHandler { onTapped: open() }\n    }\n"
               "    MouseArea { acceptedButtons: Qt.BackButton; onClicked: back() }\n "
               "   MouseArea { onPressed: drag() }\n"
               "    MouseArea { Accessible.ignored: true; onClicked: box.toggle() }\n}"
            << QStringList{"Screen.qml:10 TapHandler", "Screen.qml:2 MouseArea"};
        QTest::newRow("tap areas a reader cannot press")
            << "Item {\n    MouseArea { Accessible.name: \"Profil\"; onClicked: open() }\n"
               "    Rectangle {\n        Accessible.name: \"Carte\"\n        TapHandler { onTapped: open() }\n    }\n"
               "    Button {\n        text: \"Ouvrir\"\n        MouseArea { anchors.fill: parent; onClicked: open() }\n    }\n"
               "    Pane {\n        Accessible.role: Accessible.Button; Accessible.name: \"Menu\"\n"
               "        Accessible.onPressAction: open()\n        TapHandler { onTapped: open() }\n    }\n"
               "    Card {\n        nom: \"Bière\"; Accessible.onPressAction: open()\n"
               "        TapHandler { onTapped: open() }\n    }\n"
               "    Tile {\n        Accessible.name: \"Tuile\"; Accessible.onPressAction: open()\n"
               "        TapHandler { onTapped: open() }\n    }\n}"
            << QStringList{"Screen.qml:11 Pane: pressed as a pane", "Screen.qml:2 MouseArea: no press",
                           "Screen.qml:20 Tile: pressed as a pane", "Screen.qml:5 TapHandler: no press"};
    }

    void theReaderFindsUnnamedControls() {
        QFETCH(QString, qml);
        QFETCH(QStringList, unnamed);
        const QHash<QString, QString> sources{
            {QStringLiteral("Screen.qml"), qml},
            {QStringLiteral("Card.qml"), QStringLiteral("AbstractButton {\n    property string nom\n"
                                                        "    Accessible.name: nom + \", prix\"\n}")},
            {QStringLiteral("IconButton.qml"),
             QStringLiteral(
                 "AbstractButton {\n    property string toolTip\n    Accessible.name: toolTip\n}")},
            {QStringLiteral("Chip.qml"), QStringLiteral("AbstractButton {\n    checkable: true\n}")},
            {QStringLiteral("Tile.qml"), QStringLiteral("Pane {\n    padding: 16\n}")}};
        QCOMPARE(unnamedControls(sources), unnamed);
    }

    void everyControlOfTheAppHasAName() {
        const QString root = QStringLiteral(ZELKA_SOURCE_DIR "/app");
        QHash<QString, QString> sources;
        QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            sources.insert(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
        }
        QVERIFY2(sources.size() > 250, qPrintable(QString::number(sources.size())));
        const QStringList faults = unnamedControls(sources);
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) +
                                              QStringLiteral(" sans nom ou sans action pour un lecteur d'écran :\n") +
                                              faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQmlControlNames)
#include "tst_qml_control_names.moc"
