/*
 * Checks the rule on picture addresses twice: by asking RemoteImages::allowed directly, then by
 * loading QML and counting the connections that reach a server on this machine. The configured
 * addresses are process-wide settings, made once before the tests, and the direct checks are
 * judged against them. The engine test makes the local server the back end for the row that
 * expects a fetch. The count is shared by the rows and goes back to zero before each.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/api/api_config.h"
#include "core/services/image_upload/image_service_config.h"
#include "core/ui/remote_images.h"
#include "kit_view.h"

// What the screens may fetch: pictures from the back end, the marketplace
// and the image service, and nothing else, whatever asks (an Image, or a
// picture in a text that was read as markup).
class TestRemoteImages : public QObject {
    Q_OBJECT

    // A loopback server that only counts the connections it gets.
    QTcpServer listener;
    int connections = 0;

    // The system picks the port when the server starts to listen, so this is good only after
    // initTestCase.
    QString address(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(listener.serverPort()).arg(path);
    }

  private slots:
    void initTestCase() {
        KitView::prepareProcess();
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        connect(&listener, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied. Each
            // socket is closed unanswered: the picture never loads, but the attempt is counted.
            while (QTcpSocket *socket = listener.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
        ApiConfig::setBaseUrl(QStringLiteral("https://api.zelka.test/api/v1"));
        MarketplaceConfig::setBaseUrl(QStringLiteral("https://resi.zelka.test"));
        ImageServiceConfig::setServiceUrl(QStringLiteral("https://images.zelka.test"));
    }

    void init() { connections = 0; }

    void allowedAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("back end") << "https://api.zelka.test/uploads/logo.png" << true;
        QTest::newRow("marketplace") << "https://resi.zelka.test/photos/a.jpg" << true;
        QTest::newRow("image service") << "https://images.zelka.test/v1/x.png" << true;
        // This host is none of the three set in initTestCase, and is allowed all the same.
        QTest::newRow("image service's pictures")
            << "https://res.cloudinary.com/zelka/image/upload/a.jpg" << true;
        QTest::newRow("host in other case") << "https://API.zelka.test/a.png" << true;
        QTest::newRow("anywhere else") << "https://evil.example/pixel.gif" << false;
        // It begins with the back end's whole host name, so comparing only the start would let it
        // in.
        QTest::newRow("a look-alike host") << "https://api.zelka.test.evil.example/a.png" << false;
        // Right host and scheme, wrong port: the host alone doesn't decide.
        QTest::newRow("back end's host, other port") << "https://api.zelka.test:8443/a.png" << false;
        QTest::newRow("back end's host in clear") << "http://api.zelka.test/a.png" << false;
        QTest::newRow("image pictures in clear") << "http://res.cloudinary.com/a.jpg" << false;
        QTest::newRow("ftp") << "ftp://api.zelka.test/a.png" << false;
        QTest::newRow("no host") << "https:///a.png" << false;
    }

    void allowedAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(RemoteImages::allowed(QUrl(url)), allowed);
    }

    // Loaded through the engine of a screen: a refused address never gets
    // a connection; the back end's own does.
    void theEngineFetchesOnlyAllowedAddresses_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("ownBackEnd");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("image, elsewhere") << QByteArray("Image { source: '%1' }") << false << false;
        // Text detects markup by itself, so the img tag asks for a picture with no Image in the
        // QML.
        QTest::newRow("markup in a text")
            << QByteArray("Text { text: '<img src=\"%1\">' }") << false << false;
        QTest::newRow("image, back end") << QByteArray("Image { source: '%1' }") << true << true;
    }

    void theEngineFetchesOnlyAllowedAddresses() {
        QFETCH(QByteArray, qml);
        QFETCH(bool, ownBackEnd);
        QFETCH(bool, fetched);
        // Set before the view loads. The picture's address is the same in every row, so only this
        // setting turns a refusal into a fetch.
        if (ownBackEnd)
            ApiConfig::setBaseUrl(address(QStringLiteral("/api/v1")));
        KitView kit("Item { " + qml.replace("%1", address(QStringLiteral("/pixel.png")).toUtf8()) + " }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        if (fetched)
            QTRY_VERIFY(connections > 0);
        else {
            // A connection that must not come can't be waited for, so the event loop runs for half
            // a second, in which the server would count one.
            QTest::qWait(500);
            QCOMPARE(connections, 0);
        }
        ApiConfig::setBaseUrl(QStringLiteral("https://api.zelka.test/api/v1"));
    }
};

QTEST_MAIN(TestRemoteImages)
#include "tst_ui_remote_images.moc"
