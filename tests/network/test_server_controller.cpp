#include "NetTestSupport.h"
#include "common/SettingsStore.h"
#include "common/SharedTypes.h"
#include "network/MachineIdentity.h"
#include "network/ProxyCredentials.h"
#include "network/ServerController.h"
#include "statistics/StatisticsController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

constexpr int kWait = 30000;
const QString kPcid = QStringLiteral("pc\"id\\\n1");
const QByteArray kCredential = "Basic dGVzdDp0ZXN0LXRva2Vu";

// The measurement store and the server controller in threads of their own, connected as the
// program connects them.
class Harness
{
public:
    Harness(const QString& dataFolder, int networkWaitMs = 0)
    {
        m_statistics = new StatisticsController(dataFolder);
        ServerController::Options options;
        options.networkWaitMs = networkWaitMs;
        options.pcid = kPcid;
        server = new ServerController(options);
        m_statistics->moveToThread(&m_statisticsThread);
        server->moveToThread(&m_serverThread);
        QObject::connect(&m_statisticsThread, &QThread::started, m_statistics,
                         &StatisticsController::init);
        // Queued, as the program connects it: calls made before the start arrive before init().
        QObject::connect(&m_serverThread, &QThread::started, server, &ServerController::init,
                         Qt::QueuedConnection);
        QObject::connect(server, &ServerController::lastDateTimeObtained, m_statistics,
                         &StatisticsController::createJsonData);
        QObject::connect(m_statistics, &StatisticsController::measurementsUploadReady, server,
                         &ServerController::uploadStats);
        QObject::connect(server, &ServerController::serverControllerInitialized, server,
                         &ServerController::startResearchUpload, Qt::DirectConnection);
        QObject::connect(server, &ServerController::finished, &m_serverThread, &QThread::quit,
                         Qt::DirectConnection);
        QObject::connect(m_statistics, &StatisticsController::finished, &m_statisticsThread,
                         &QThread::quit, Qt::DirectConnection);
    }
    ~Harness()
    {
        QMetaObject::invokeMethod(server, "quit", Qt::QueuedConnection);
        QMetaObject::invokeMethod(m_statistics, "quit", Qt::QueuedConnection);
        m_serverThread.wait();
        m_statisticsThread.wait();
        delete server;
        delete m_statistics;
    }
    void start()
    {
        m_statisticsThread.start();
        m_serverThread.start();
    }
    void invoke(const char* slot) { QMetaObject::invokeMethod(server, slot, Qt::QueuedConnection); }
    // Returns once the server thread has handled everything queued to it so far.
    void settle()
    {
        QMetaObject::invokeMethod(
            server, [] {}, Qt::BlockingQueuedConnection);
    }
    void verify(const QString& host, quint16 port, const QString& user, const QString& password)
    {
        QMetaObject::invokeMethod(server, "verifyProxySettings", Qt::QueuedConnection,
                                  Q_ARG(QString, host), Q_ARG(quint16, port), Q_ARG(QString, user),
                                  Q_ARG(QString, password));
    }

    ServerController* server;

private:
    StatisticsController* m_statistics;
    QThread m_statisticsThread;
    QThread m_serverThread;
};

QJsonObject measurement(const char* dateTime, double rate)
{
    return QJsonObject{{"blinkrate", rate}, {"datetime", dateTime}, {"length", 200}, {"note", "n"}};
}

HttpResponse json(const QByteArray& body, int status = 200)
{
    return HttpResponse{status, body, {{"Content-Type", "application/json"}}};
}

QByteArray storeFileText()
{
    QFile file(openSettingsStore()->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void storeProxy(const QString& host, quint16 port, const QString& user, const QString& password)
{
    const QByteArray machine = MachineIdentity::machineId();
    saveSetting(SettingKeys::proxyServer, host);
    saveSetting(SettingKeys::proxyPort, uint(port));
    saveSetting(SettingKeys::proxyUser, ProxyCredentials::scramble(user, machine));
    saveSetting(SettingKeys::proxyPassword, ProxyCredentials::scramble(password, machine));
}

} // namespace

// The upload cycle and the proxy handling against a local HTTPS server and HTTP proxies.
class TestServerController : public QObject
{
    Q_OBJECT

private:
    TestPki m_pki;
    std::unique_ptr<TestHttpsServer> m_server;
    // Put back before every test: a test that fails half-way leaves its own in place.
    std::function<HttpResponse(const HttpRequest&)> m_researchServer;
    QTemporaryDir m_settings;
    QTemporaryDir m_data;
    QByteArray m_lastDateAnswer;

    QString dataFolder() const { return m_data.path() + QLatin1Char('/'); }
    QList<HttpRequest> uploads() const
    {
        QList<HttpRequest> found;
        for (const HttpRequest& request : m_server->requests) {
            if (!QJsonDocument::fromJson(request.body).object().value("data").toArray().isEmpty()) {
                found.append(request);
            }
        }
        return found;
    }
    // The research server as a name only the test proxies resolve.
    void researchBehindProxy()
    {
        qputenv("WINKWELL_RESEARCH_SERVER",
                QByteArray("research.winkwell.test:") + QByteArray::number(m_server->serverPort()));
    }

private slots:
    void initTestCase()
    {
        registerSharedTypes();
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            qunsetenv(name);
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setApplicationVersion(QStringLiteral("3.6.24.0"));
        const QString problem = m_pki.create();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_server = std::make_unique<TestHttpsServer>(m_pki.serverCertificate, m_pki.serverKey);
        QVERIFY(m_server->start());
        m_researchServer = [this](const HttpRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value("data").toArray().isEmpty()) {
                return json(m_lastDateAnswer);
            }
            return json(R"({"result":"ok"})");
        };
        qputenv("WINKWELL_CA_FILE", m_pki.caFile().toLocal8Bit());
        qputenv("WINKWELL_RESEARCH_CREDENTIAL", kCredential);
    }

    void init()
    {
        openSettingsStore()->clear();
        m_server->handler = m_researchServer;
        m_server->requests.clear();
        m_server->setIdentity(m_pki.serverCertificate, m_pki.serverKey);
        qputenv("WINKWELL_RESEARCH_SERVER", m_server->hostAndPort().toLatin1());
        QFile file(dataFolder() + "statistics.json");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QJsonArray data{measurement("2024-05-01T10:00:00+02:00", 10.5),
                              measurement("2024-05-02T10:00:00+02:00", 12.0),
                              measurement("2024-05-03T10:00:00+02:00", 14.5)};
        file.write(QJsonDocument(QJsonObject{{"data", data}}).toJson());
    }

    void cleanup()
    {
        qunsetenv("https_proxy");
        qunsetenv("http_proxy");
        // Left by a failed run of the unwritable-store test.
        const QString storeFile = openSettingsStore()->fileName();
        if (QFileInfo(storeFile).isDir()) {
            QDir(storeFile).removeRecursively();
        }
    }

    void uploadCycleSendsOnlyWhatTheServerLacks_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("uploaded");
        const QStringList all{"2024-05-01T10:00:00+02:00", "2024-05-02T10:00:00+02:00",
                              "2024-05-03T10:00:00+02:00"};
        QTest::newRow("server holds nothing") << QByteArray(R"({"datetime":""})") << all;
        QTest::newRow("no datetime key") << QByteArray(R"({"other":1})") << all;
        QTest::newRow("some newer")
            << QByteArray(R"({"datetime":"2024-05-02T08:00:00Z"})") << QStringList{all.at(2)};
        QTest::newRow("nothing newer")
            << QByteArray(R"({"datetime":"2024-05-03T08:00:00Z"})") << QStringList();
    }

    void uploadCycleSendsOnlyWhatTheServerLacks()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, uploaded);
        m_lastDateAnswer = answer;
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        {
            Harness harness(dataFolder());
            harness.start();
            const int expected = uploaded.isEmpty() ? 1 : 2;
            QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), expected, kWait);
            if (uploaded.isEmpty()) {
                QTRY_VERIFY_WITH_TIMEOUT(log.contains("nothing new to upload"), kWait);
            }
        }
        const HttpRequest query = m_server->requests.first();
        QCOMPARE(query.method, QByteArray("POST"));
        QCOMPARE(query.path, QByteArray("/api/0.1/stats"));
        QCOMPARE(query.headers.value("authorization"), kCredential);
        QCOMPARE(query.headers.value("content-type"), QByteArray("application/json"));
        // Compact, "pcid" first, and the identifier escaped.
        QCOMPARE(query.body, QByteArray("{\"pcid\":\"pc\\\"id\\\\\\n1\",\"data\":[]}"));
        QCOMPARE(QJsonDocument::fromJson(query.body).object().value("pcid").toString(), kPcid);

        QCOMPARE(m_server->requests.size(), uploaded.isEmpty() ? 1 : 2);
        if (!uploaded.isEmpty()) {
            const QJsonObject upload =
                QJsonDocument::fromJson(m_server->requests.at(1).body).object();
            QCOMPARE(upload.value("pcid").toString(), kPcid);
            QCOMPARE(upload.value("version").toString(), QStringLiteral("3.6.24.0"));
            QStringList sent;
            for (const QJsonValue& element : upload.value("data").toArray()) {
                sent << element.toObject().value("datetime").toString();
            }
            QCOMPARE(sent, uploaded);
            QVERIFY(log.contains("ServerController::dataUploaded"));
        }
        QVERIFY(log.contains("15 seconds waited for network to be on"));
        QVERIFY(log.contains("ServerController pcid"));
    }

    void withoutConsentNothingLeavesUntilTheNextTrigger()
    {
        m_lastDateAnswer = R"({"datetime":""})";
        LogCapture log;
        Harness harness(dataFolder());
        harness.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("research upload not allowed"), kWait);
        saveSetting(SettingKeys::sendStatistics, true);
        // Switched on: still nothing until a wake-up, a start or a verified proxy.
        QTest::qWait(200);
        QCOMPARE(m_server->requests.size(), 0);
        harness.invoke("startResearchUpload");
        QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, kWait);
    }

    void oneCycleWaitsAtATimeAndQuittingSendsNothing()
    {
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        {
            Harness harness(dataFolder(), 600000);
            harness.start();
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("ServerController pcid"), kWait);
            harness.invoke("startResearchUpload"); // a wake-up during the start-up wait
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("a cycle is already waiting"), kWait);
        }
        QVERIFY(log.contains("ServerController::quit() emitting finish thread"));
        QVERIFY(!log.contains("15 seconds waited"));
        QCOMPARE(m_server->requests.size(), 0);
    }

    void aCertificateNoTrustedAuthoritySignedIsRefused()
    {
        m_server->setIdentity(m_pki.rogueCertificate, m_pki.rogueKey);
        m_lastDateAnswer = R"({"datetime":""})";
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        Harness harness(dataFolder());
        QSignalSpy dates(harness.server, &ServerController::lastDateTimeObtained);
        QSignalSpy offline(harness.server, &ServerController::noInternetConnection);
        harness.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("ServerController::slotError Network Failure"),
                                 kWait);
        QVERIFY(log.contains("ServerController::slotSslErrors"));
        QVERIFY(log.contains("SslHandshakeFailedError"));
        QCOMPARE(m_server->requests.size(), 0);
        QCOMPARE(dates.size(), 0);
        QCOMPARE(offline.size(), 0); // a server answered: the network is there
    }

    void anUnreachableServerMeansNoInternet()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("WINKWELL_RESEARCH_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        Harness harness(dataFolder());
        QSignalSpy offline(harness.server, &ServerController::noInternetConnection);
        harness.start();
        QTRY_COMPARE_WITH_TIMEOUT(offline.size(), 1, kWait);
        QVERIFY(log.contains("ConnectionRefusedError"));
    }

    void hostileLastDateAnswersUploadNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("filler"); // instead of the answer
        QTest::addColumn<QString>("logged");
        const qint64 none = 0;
        const qint64 huge = qint64(50) * 1024 * 1024;
        QTest::newRow("html") << 200 << QByteArray("<html>portal</html>") << none
                              << "not understood";
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << none << "not understood";
        QTest::newRow("number") << 200 << QByteArray(R"({"datetime":42})") << none
                                << "not understood";
        QTest::newRow("empty") << 200 << QByteArray() << none << "empty answer";
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"datetime":""})") << none << "InternalServerError";
        QTest::newRow("redirect") << 302 << QByteArray(R"({"datetime":""})") << none
                                  << "status 302";
        QTest::newRow("50 MB answer") << 200 << QByteArray() << huge << "larger than";
        QTest::newRow("50 MB error page") << 500 << QByteArray() << huge << "larger than";
    }

    void hostileLastDateAnswersUploadNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(qint64, filler);
        QFETCH(QString, logged);
        saveSetting(SettingKeys::sendStatistics, true);
        const auto handler = m_server->handler;
        m_server->handler = [&](const HttpRequest&) {
            HttpResponse response = json(answer, status);
            response.fillerBytes = filler;
            response.headers.append(
                qMakePair(QByteArray("Location"), QByteArray("https://127.0.0.1:1/x")));
            return response;
        };
        LogCapture log;
        {
            Harness harness(dataFolder());
            QSignalSpy dates(harness.server, &ServerController::lastDateTimeObtained);
            QSignalSpy offline(harness.server, &ServerController::noInternetConnection);
            harness.start();
            QTRY_VERIFY_WITH_TIMEOUT(log.contains(logged), kWait);
            QCOMPARE(dates.size(), 0);
            QCOMPARE(offline.size(), 0);
        }
        m_server->handler = handler;
        QCOMPARE(m_server->requests.size(), 1);
    }

    void aStoredProxyCarriesTheCyclesAndIsAnnounced()
    {
        TestHttpProxy proxy;
        QVERIFY(proxy.start());
        proxy.requireCredentials("alice:s3cret-pw");
        storeProxy("127.0.0.1", proxy.serverPort(), "alice", "s3cret-pw");
        researchBehindProxy();
        m_lastDateAnswer = R"({"datetime":""})";
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        {
            Harness harness(dataFolder());
            QSignalSpy announced(harness.server, &ServerController::proxySettingsChanged);
            harness.start();
            QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, kWait);
            QCOMPARE(announced.size(), 1);
            QCOMPARE(announced.first().at(0).toString(), QStringLiteral("127.0.0.1"));
            QCOMPARE(announced.first().at(1).value<quint16>(), proxy.serverPort());
            QCOMPARE(announced.first().at(2).toString(), QStringLiteral("alice"));
            QCOMPARE(announced.first().at(3).toString(), QStringLiteral("s3cret-pw"));
        }
        QCOMPARE(proxy.tunnels.size(), 2);
        QVERIFY(proxy.tunnels.first().startsWith("research.winkwell.test:"));
        QVERIFY(!log.all().contains("s3cret-pw"));
        QVERIFY(!log.all().contains("alice"));
    }

    void aWorkingProxyIsStoredScrambledAndStartsACycle()
    {
        TestHttpProxy proxy;
        QVERIFY(proxy.start());
        proxy.requireCredentials("alice:right-password");
        researchBehindProxy();
        m_lastDateAnswer = R"({"datetime":""})";
        LogCapture log;
        {
            Harness harness(dataFolder(), 0);
            QSignalSpy validated(harness.server, &ServerController::proxySettingsValidated);
            harness.start();
            // No start-up request: without the proxy the test name would go to a resolver.
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("research upload not allowed"), kWait);
            saveSetting(SettingKeys::sendStatistics, true);
            harness.verify("127.0.0.1", proxy.serverPort(), "alice", "right-password");
            QTRY_COMPARE_WITH_TIMEOUT(validated.size(), 1, kWait);
            QCOMPARE(validated.first().first().toBool(), true);
            QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, kWait);
        }
        // The probe says nothing about the machine.
        QCOMPARE(m_server->requests.first().body, QByteArray(R"({"pcid":"","data":[]})"));
        QCOMPARE(m_server->requests.first().headers.value("authorization"), kCredential);
        QCOMPARE(readString(SettingKeys::proxyServer), QStringLiteral("127.0.0.1"));
        QCOMPARE(readSetting(SettingKeys::proxyPort).toUInt(), uint(proxy.serverPort()));
        const QByteArray file = storeFileText();
        QVERIFY(!file.contains("right-password"));
        QVERIFY(!file.contains("alice"));
        const QByteArray machine = MachineIdentity::machineId();
        QCOMPARE(*ProxyCredentials::unscramble(readString(SettingKeys::proxyUser), machine),
                 QStringLiteral("alice"));
        QCOMPARE(*ProxyCredentials::unscramble(readString(SettingKeys::proxyPassword), machine),
                 QStringLiteral("right-password"));
        QVERIFY(!log.all().contains("right-password"));
        QVERIFY(!log.all().contains("alice"));
    }

    void aProxyThatRefusesTheCredentialsIsNotStoredAndTheAcceptedOneComesBack()
    {
        TestHttpProxy accepted;
        TestHttpProxy strict;
        QVERIFY(accepted.start());
        QVERIFY(strict.start());
        strict.requireCredentials("bob:the-right-one");
        storeProxy("127.0.0.1", accepted.serverPort(), QString(), QString());
        researchBehindProxy();
        m_lastDateAnswer = R"({"datetime":"2030-01-01T00:00:00Z"})";
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        {
            Harness harness(dataFolder());
            QSignalSpy validated(harness.server, &ServerController::proxySettingsValidated);
            harness.start();
            QTRY_COMPARE_WITH_TIMEOUT(accepted.tunnels.size(), 1, kWait);
            harness.verify("127.0.0.1", strict.serverPort(), "bob", "a-wrong-one");
            QTRY_COMPARE_WITH_TIMEOUT(validated.size(), 1, kWait);
            QCOMPARE(validated.first().first().toBool(), false);
            QVERIFY(strict.refusals >= 1);
            QVERIFY(strict.tunnels.isEmpty());
            QVERIFY(log.contains("proxy not valid"));
            QCOMPARE(QNetworkProxy::applicationProxy().port(), accepted.serverPort());
            QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
            // Rolled back: the next cycle goes through the accepted proxy again.
            harness.invoke("startResearchUpload");
            QTRY_COMPARE_WITH_TIMEOUT(accepted.tunnels.size(), 2, kWait);
        }
        QCOMPARE(readSetting(SettingKeys::proxyPort).toUInt(), uint(accepted.serverPort()));
        QVERIFY(!log.all().contains("a-wrong-one"));
        QVERIFY(!log.all().contains("bob"));
    }

    void anEmptyHostSwitchesToTheSystemProxy_data()
    {
        QTest::addColumn<bool>("httpProxy");
        QTest::newRow("https_proxy only") << false;
        // While the system's configuration is on, the application proxy reads back as this one.
        QTest::newRow("http_proxy with a password too") << true;
    }

    void anEmptyHostSwitchesToTheSystemProxy()
    {
        QFETCH(bool, httpProxy);
        TestHttpProxy accepted;
        TestHttpProxy system;
        TestHttpProxy plainHttp;
        QVERIFY(accepted.start());
        QVERIFY(system.start());
        QVERIFY(plainHttp.start());
        storeProxy("127.0.0.1", accepted.serverPort(), "carol", "pw-carol");
        qputenv("https_proxy",
                QByteArray("http://127.0.0.1:") + QByteArray::number(system.serverPort()));
        if (httpProxy) {
            qputenv("http_proxy", QByteArray("http://eve:pw-eve@127.0.0.1:") +
                                      QByteArray::number(plainHttp.serverPort()));
        }
        researchBehindProxy();
        m_lastDateAnswer = R"({"datetime":"2030-01-01T00:00:00Z"})";
        LogCapture log;
        {
            Harness harness(dataFolder());
            QSignalSpy validated(harness.server, &ServerController::proxySettingsValidated);
            harness.start();
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("research upload not allowed"), kWait);
            harness.verify(QString(), 0, QString(), QString());
            QTRY_COMPARE_WITH_TIMEOUT(validated.size(), 1, kWait);
            QCOMPARE(validated.first().first().toBool(), true);
            QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        }
        QCOMPARE(system.tunnels.size(), 1);
        QCOMPARE(accepted.tunnels.size(), 0);
        QCOMPARE(plainHttp.tunnels.size(), 0);
        // The next start follows the system's configuration, whatever it is by then.
        QCOMPARE(readString(SettingKeys::proxyServer), QString());
        QCOMPARE(readSetting(SettingKeys::proxyPort).toUInt(), 0u);
        QCOMPARE(readString(SettingKeys::proxyUser), QString());
        QCOMPARE(readString(SettingKeys::proxyPassword), QString());
        QVERIFY(log.contains("ServerController using system proxy true"));
    }

    void aWorkingProxyIsAcceptedOnlyWhereItIsStored_data()
    {
        QTest::addColumn<bool>("early");    // SAVE while the server thread has not started
        QTest::addColumn<bool>("storable"); // the settings store can be written
        QTest::newRow("tried before the start") << true << true;
        QTest::newRow("a store that cannot be written") << false << false;
    }

    void aWorkingProxyIsAcceptedOnlyWhereItIsStored()
    {
        QFETCH(bool, early);
        QFETCH(bool, storable);
        TestHttpProxy proxy;
        QVERIFY(proxy.start());
        researchBehindProxy();
        m_lastDateAnswer = R"({"datetime":""})";
        const QString storeFile = openSettingsStore()->fileName();
        LogCapture log;
        {
            Harness harness(dataFolder());
            QSignalSpy validated(harness.server, &ServerController::proxySettingsValidated);
            if (early) {
                harness.verify("127.0.0.1", proxy.serverPort(), "gus", "pw-gus");
            }
            harness.start();
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("research upload not allowed"), kWait);
            if (!storable) {
                // Unwritable even for root: a folder where the store's file belongs.
                QFile::remove(storeFile);
                QVERIFY(QDir().mkpath(storeFile));
            }
            if (!early) {
                harness.verify("127.0.0.1", proxy.serverPort(), "gus", "pw-gus");
            }
            QTRY_COMPARE_WITH_TIMEOUT(validated.size(), 1, kWait);
            QCOMPARE(validated.first().first().toBool(), storable);
            QCOMPARE(proxy.tunnels.size(), 1); // the proxy did work
            // What is in force is what the next start uses.
            QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), !storable);
            QCOMPARE(readString(SettingKeys::proxyServer),
                     storable ? QStringLiteral("127.0.0.1") : QString());
        }
        QVERIFY(log.contains(storable ? "not started yet" : "cannot be stored"));
    }

    void theNoticeIsOnlyForAFailureAtStartAndGoesWithTheNextGoodCycle_data()
    {
        QTest::addColumn<QStringList>("cycles"); // the first at start, then wake-ups
        QTest::addColumn<int>("noticed");
        QTest::addColumn<int>("withdrawn");
        QTest::newRow("down at start, then up") << QStringList{"down", "up"} << 1 << 1;
        QTest::newRow("down after a wake-up only") << QStringList{"up", "down"} << 0 << 0;
        QTest::newRow("down, down, up") << QStringList{"down", "down", "up"} << 1 << 1;
        QTest::newRow("down, up, down") << QStringList{"down", "up", "down"} << 1 << 1;
    }

    void theNoticeIsOnlyForAFailureAtStartAndGoesWithTheNextGoodCycle()
    {
        QFETCH(QStringList, cycles);
        QFETCH(int, noticed);
        QFETCH(int, withdrawn);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QByteArray down = "127.0.0.1:" + QByteArray::number(closed.serverPort());
        closed.close();
        m_lastDateAnswer = R"({"datetime":"2030-01-01T00:00:00Z"})";
        saveSetting(SettingKeys::sendStatistics, true);
        LogCapture log;
        Harness harness(dataFolder());
        QSignalSpy offline(harness.server, &ServerController::noInternetConnection);
        QSignalSpy restored(harness.server, &ServerController::internetConnectionRestored);
        QSignalSpy answered(harness.server, &ServerController::lastDateTimeObtained);
        int failures = 0;
        for (int i = 0; i < cycles.size(); ++i) {
            const bool up = cycles.at(i) == QLatin1String("up");
            qputenv("WINKWELL_RESEARCH_SERVER", up ? m_server->hostAndPort().toLatin1() : down);
            const int answers = answered.size();
            if (i == 0) {
                harness.start();
            } else {
                harness.invoke("startResearchUpload");
            }
            if (up) {
                QTRY_COMPARE_WITH_TIMEOUT(answered.size(), answers + 1, kWait);
            } else {
                ++failures;
                QTRY_COMPARE_WITH_TIMEOUT(log.all().count("ConnectionRefusedError"), failures,
                                          kWait);
                harness.settle(); // the failed reply's own slot has run too
            }
        }
        QCOMPARE(offline.size(), noticed);
        QCOMPARE(restored.size(), withdrawn);
    }
};

QTEST_GUILESS_MAIN(TestServerController)
#include "test_server_controller.moc"
