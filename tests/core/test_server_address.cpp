#include <QtTest>

#include "core/data/Databases.h"
#include "core/data/ServerAddress.h"
#include "core/data/TavoError.h"

using namespace tavo;

// Server addresses as planners write them, read without a server: what the program would connect to,
// or the refusal. Nothing of an address may lead elsewhere than to its own server, database and role.

class TestServerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void serverThatDoesNotAnswer();
};

void TestServerAddress::accepted_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options"); // the address's own settings, as the connection string gets them
    QTest::addColumn<QString>("text");

    QTest::newRow("server") << "postgresql://planer@db.amt.example:6543/tavo"
                            << "db.amt.example" << 6543 << "planer"
                            << "tavo"
                            << ""
                            << "postgresql://planer@db.amt.example:6543/tavo";
    QTest::newRow("short scheme, setting") << "postgres://server/tavo?sslmode=require"
                                           << "server" << 5432 << ""
                                           << "tavo"
                                           << "sslmode='require'"
                                           << "postgresql://server:5432/tavo";
    QTest::newRow("local socket") << "postgresql:///tavo"
                                  << "" << 5432 << ""
                                  << "tavo"
                                  << ""
                                  << "postgresql:///tavo";
    QTest::newRow("socket folder") << "postgresql://planer@:5433/tavo?host=/var/run/postgresql"
                                   << "/var/run/postgresql" << 5433 << "planer"
                                   << "tavo"
                                   << ""
                                   << "postgresql://planer@:5433/tavo?host=/var/run/postgresql";
    QTest::newRow("value with a space")
        << "postgresql://server/tavo?application_name=TAVO%20Bauamt&connect_timeout=5"
        << "server" << 5432 << ""
        << "tavo"
        << "application_name='TAVO Bauamt' connect_timeout='5'"
        << "postgresql://server:5432/tavo";
    QTest::newRow("quote and backslash") << "postgresql://server/tavo?application_name=O%27Brien%5C"
                                         << "server" << 5432 << ""
                                         << "tavo"
                                         << "application_name='O\\'Brien\\\\'"
                                         << "postgresql://server:5432/tavo";
    QTest::newRow("percent signs")
        << "postgresql://plan%40er@server/t%C3%A4vo?sslmode=verify-full&sslrootcert=/etc/ca%20neu.pem"
        << "server" << 5432 << "plan@er" << QString::fromUtf8("tävo")
        << "sslmode='verify-full' sslrootcert='/etc/ca neu.pem'"
        << QString::fromUtf8("postgresql://plan%40er@server:5432/tävo");
    QTest::newRow("IPv6") << "postgresql://planer@[::1]:5432/tavo?target_session_attrs=read-write"
                          << "::1" << 5432 << "planer"
                          << "tavo"
                          << "target_session_attrs='read-write'"
                          << "postgresql://planer@[::1]:5432/tavo";
}

void TestServerAddress::accepted() {
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, options);
    QFETCH(QString, text);
    QVERIFY(Databases::isServerLocation(address));
    const ServerAddress parsed = ServerAddress::parse(address);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.port, port);
    QCOMPARE(parsed.user, user);
    QCOMPARE(parsed.database, database);
    QCOMPARE(parsed.text(), text);
    // The address's settings come first; the program adds its own defaults and the statement limit.
    const QString connect = parsed.connectOptions();
    QVERIFY2(connect.startsWith(options), qPrintable(connect));
    QVERIFY2(connect.endsWith(QStringLiteral("options='-c statement_timeout=60s'")), qPrintable(connect));
    QCOMPARE(connect.count(QStringLiteral("connect_timeout=")), 1);
    QVERIFY(parsed.connectOptions(true).contains(QStringLiteral("-c default_transaction_read_only=on'")));
}

void TestServerAddress::refused_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("why");

    const QString password = QStringLiteral("Kennwort gehört nicht in die Adresse");
    const QString notAllowed = QStringLiteral("die Einstellung „%1“ ist nicht erlaubt");
    QTest::newRow("password in the address") << "postgresql://planer:geheim@server/tavo" << password;
    QTest::newRow("password setting") << "postgresql://server/tavo?password=geheim" << password;
    QTest::newRow("password inside a value")
        << "postgresql://server/tavo?sslmode=disable%20password=geheim123" << password;
    for (const char* option :
         {"dbname", "hostaddr", "port", "user", "service", "passfile", "options", "sslpassword"})
        QTest::newRow(option) << QStringLiteral("postgresql://server/tavo?%1=x").arg(QLatin1String(option))
                              << (QLatin1String(option) == QLatin1String("sslpassword")
                                      ? password
                                      : notAllowed.arg(QLatin1String(option)));
    QTest::newRow("other server as setting") << "postgresql://server/tavo?host=geheim.example"
                                             << "lokalen Sockets";
    QTest::newRow("socket beside a server") << "postgresql://server/tavo?host=/tmp"
                                            << "lokalen Sockets";
    QTest::newRow("no database") << "postgresql://server/"
                                 << "der Name der Datenbank fehlt";
    QTest::newRow("two servers") << "postgresql://a,b/tavo"
                                 << "nur ein Server";
    QTest::newRow("port out of range") << "postgresql://server:99999/tavo"
                                       << "ungültiger Port";
    QTest::newRow("unknown sslmode") << "postgresql://server/tavo?sslmode=manchmal"
                                     << "ungültiger Wert";
    QTest::newRow("semicolon") << "postgresql://server/tavo?application_name=a;b"
                               << "ungültiger Wert";
    QTest::newRow("timeout text") << "postgresql://server/tavo?connect_timeout=bald"
                                  << "ungültiger Wert";
    QTest::newRow("no address") << "mysql://server/tavo"
                                << "erwartet wird postgresql://";
}

void TestServerAddress::refused() {
    QFETCH(QString, address);
    QFETCH(QString, why);
    try {
        ServerAddress::parse(address);
        QFAIL("accepted");
    } catch (const TavoError& e) {
        QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Adresse der Benutzerdatenbank")),
                 qPrintable(e.message()));
    }
}

// No server listens on port 1 of this machine: the message names the address and the cause in German.
void TestServerAddress::serverThatDoesNotAnswer() {
    const QString address = QStringLiteral("postgresql://planer@127.0.0.1:1/tavo");
    try {
        const Databases dbs(QStringLiteral(TAVO_TEST_MASTER), address);
        QFAIL("opened");
    } catch (const TavoError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Die Benutzerdatenbank „%1“ kann nicht geöffnet werden: der Server "
                                "antwortet nicht (läuft er, stimmen Server und Port?).")
                     .arg(address));
    }
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "test_server_address.moc"
