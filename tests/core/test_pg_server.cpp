#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QtTest>

#include "support/PgTestDatabase.h"

using namespace tavo;

// The private PostgreSQL server of the tests and what the QPSQL driver carries to it and back: each test
// gets its own database, doubles keep every bit both ways, text keeps its umlauts.

namespace {

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void execOrFail(QSqlQuery& query, const QString& sql) {
    if (!query.exec(sql))
        QFAIL(qPrintable(sql + QStringLiteral(": ") + query.lastError().text()));
}

// Writes the values into a new table "werte" through one prepared statement with bound doubles and
// reads them back in their order.
QList<double> storeAndRead(QSqlDatabase db, const QList<double>& values) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE werte (nr integer PRIMARY KEY, wert DOUBLE PRECISION)")))
        qFatal("CREATE TABLE: %s", qPrintable(query.lastError().text()));
    db.transaction();
    if (!query.prepare(QStringLiteral("INSERT INTO werte (nr, wert) VALUES (?, ?)")))
        qFatal("prepare: %s", qPrintable(query.lastError().text()));
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(0, i);
        query.bindValue(1, values[i]);
        if (!query.exec())
            qFatal("INSERT %g: %s", values[i], qPrintable(query.lastError().text()));
    }
    if (!db.commit())
        qFatal("COMMIT: %s", qPrintable(db.lastError().text()));
    QList<double> read;
    if (!query.exec(QStringLiteral("SELECT nr, wert FROM werte ORDER BY nr")))
        qFatal("SELECT: %s", qPrintable(query.lastError().text()));
    while (query.next()) {
        if (query.value(0).toInt() != read.size() || query.value(1).typeId() != QMetaType::Double)
            qFatal("Zeile %d: %s", int(read.size()), qPrintable(query.value(1).toString()));
        read << query.value(1).toDouble();
    }
    return read;
}

bool tableExists(QSqlDatabase db, const QString& table) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    query.addBindValue(table);
    if (!query.exec() || !query.next())
        qFatal("to_regclass: %s", qPrintable(query.lastError().text()));
    return query.value(0).toBool();
}

} // namespace

class TestPgServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void addressesAreParsed();
    void databasesAreSeparateAndDropped();
    void doublesKeepEveryBit();
    void textKeepsUmlauts();
};

void TestPgServer::init() {
    if (QByteArray(QTest::currentTestFunction()) != "addressesAreParsed" && !PgTestDatabase::available())
        QSKIP("kein PostgreSQL-Testserver (TAVO_TEST_PG)");
}

void TestPgServer::addressesAreParsed() {
    const auto full =
        PgTestDatabase::parseUrl(QStringLiteral("postgresql://tavo:geheim@127.0.0.1:54321/büro_db"));
    QVERIFY(full);
    QCOMPARE(full->host, QStringLiteral("127.0.0.1"));
    QCOMPARE(full->port, 54321);
    QCOMPARE(full->user, QStringLiteral("tavo"));
    QCOMPARE(full->password, QStringLiteral("geheim"));
    QCOMPARE(full->database, QStringLiteral("büro_db"));

    const auto shortForm = PgTestDatabase::parseUrl(QStringLiteral("postgres://planer@db.example.org/tavo"));
    QVERIFY(shortForm);
    QCOMPARE(shortForm->host, QStringLiteral("db.example.org"));
    QCOMPARE(shortForm->port, 5432);
    QCOMPARE(shortForm->user, QStringLiteral("planer"));
    QCOMPARE(shortForm->database, QStringLiteral("tavo"));

    QVERIFY(!PgTestDatabase::parseUrl(QStringLiteral("/home/planer/TAVO_User.db")));
    QVERIFY(!PgTestDatabase::parseUrl(QStringLiteral("mysql://tavo@127.0.0.1/tavo")));
    QVERIFY(!PgTestDatabase::parseUrl(QStringLiteral("postgresql://tavo@127.0.0.1:5432/")));
    QVERIFY(!PgTestDatabase::parseUrl(QStringLiteral("postgresql://tavo@127.0.0.1:5432/a/b")));
}

void TestPgServer::databasesAreSeparateAndDropped() {
    QString firstName;
    {
        PgTestDatabase first;
        PgTestDatabase second;
        firstName = first.name();
        QVERIFY(first.name() != second.name());
        QVERIFY(PgTestDatabase::exists(first.name()));
        QVERIFY(PgTestDatabase::exists(second.name()));

        // The address names the new database on the same server.
        const auto server = PgTestDatabase::parseUrl(PgTestDatabase::serverUrl());
        const auto address = PgTestDatabase::parseUrl(first.url());
        QVERIFY(server && address);
        QCOMPARE(address->host, server->host);
        QCOMPARE(address->port, server->port);
        QCOMPARE(address->user, server->user);
        QCOMPARE(address->database, first.name());

        QSqlDatabase a = first.open();
        QSqlDatabase b = second.open();
        QSqlQuery query(a);
        execOrFail(query, QStringLiteral("CREATE TABLE nur_in_der_ersten (n integer)"));
        QVERIFY(tableExists(a, QStringLiteral("nur_in_der_ersten")));
        QVERIFY(!tableExists(b, QStringLiteral("nur_in_der_ersten")));
        QSqlQuery current(b);
        execOrFail(current, QStringLiteral("SELECT current_database()"));
        QVERIFY(current.next());
        QCOMPARE(current.value(0).toString(), second.name());

        // A connection of the program's own, still open when the test ends, does not keep the
        // database from being dropped.
        QSqlDatabase own = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("eigene"));
        own.setHostName(address->host);
        own.setPort(address->port);
        own.setUserName(address->user);
        own.setDatabaseName(address->database);
        QVERIFY2(own.open(), qPrintable(own.lastError().text()));
    }
    QVERIFY(!PgTestDatabase::exists(firstName));
    QSqlDatabase::database(QStringLiteral("eigene"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("eigene"));
}

void TestPgServer::doublesKeepEveryBit() {
    QList<double> values{0.1,
                         1 / 3.,
                         123456789.123456789,
                         1e-300,
                         -0.0,
                         0.0,
                         0.1 + 0.2,
                         -2.5e-17,
                         1e22,
                         9007199254740993.0, // 2^53 + 1 rounds to 2^53
                         1234567.89,
                         std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(),
                         -std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::nextafter(1.0, 2.0),
                         std::nextafter(100.0, 0.0)};
    // Arbitrary bit patterns, so that every exponent and long mantissas come along.
    QRandomGenerator random(20261209);
    while (values.size() < 2000) {
        const std::uint64_t bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values << value;
    }
    // A zero is written as text without its sign, and SQLite's DOUBLE columns drop it too: -0.0 comes
    // back as 0.0 from both. Every other value keeps all its bits.
    const auto expectedBits = [](double value) { return bitsOf(value == 0.0 ? 0.0 : value); };

    PgTestDatabase pg;
    QSqlDatabase pgDb = pg.open();
    QSqlDatabase sqliteDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vergleich"));
    sqliteDb.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(sqliteDb.open());
    const QList<double> fromPg = storeAndRead(pgDb, values);
    const QList<double> fromSqlite = storeAndRead(sqliteDb, values);
    QCOMPARE(fromPg.size(), values.size());
    QCOMPARE(fromSqlite.size(), values.size());

    // What the server stored, as its IEEE 754 bytes (big-endian), and what comes back from both
    // databases; every deviation is listed.
    QSqlQuery stored(pgDb);
    execOrFail(stored, QStringLiteral("SELECT float8send(wert) FROM werte ORDER BY nr"));
    QStringList deviations;
    const auto show = [](double value) { return QString::number(value, 'g', 17); };
    for (int i = 0; i < values.size(); ++i) {
        const std::uint64_t expected = expectedBits(values[i]);
        const std::uint64_t bigEndian = qToBigEndian(expected);
        QVERIFY(stored.next());
        const QByteArray bytes = stored.value(0).toByteArray();
        if (bytes.size() != 8 || std::memcmp(bytes.constData(), &bigEndian, 8) != 0)
            deviations << QStringLiteral("%1 gespeichert als %2")
                              .arg(show(values[i]), QString::fromLatin1(bytes.toHex()));
        if (bitsOf(fromPg[i]) != expected)
            deviations << QStringLiteral("%1 aus PostgreSQL als %2").arg(show(values[i]), show(fromPg[i]));
        if (bitsOf(fromSqlite[i]) != expected)
            deviations << QStringLiteral("%1 aus SQLite als %2").arg(show(values[i]), show(fromSqlite[i]));
    }
    QVERIFY2(deviations.isEmpty(), qPrintable(deviations.join(QStringLiteral("; "))));
    stored.finish();
    sqliteDb.close();
    sqliteDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("vergleich"));

    // A bound double also compares exactly on the server: 0.1 finds its row and no neighbour.
    QSqlQuery find(pgDb);
    QVERIFY(find.prepare(QStringLiteral("SELECT nr FROM werte WHERE wert = ?")));
    find.addBindValue(0.1);
    QVERIFY(find.exec());
    QVERIFY(find.next());
    QCOMPARE(find.value(0).toInt(), 0);
    QVERIFY(!find.next());
    find.bindValue(0, std::nextafter(0.1, 1.0));
    QVERIFY(find.exec());
    QVERIFY(!find.next());
}

void TestPgServer::textKeepsUmlauts() {
    PgTestDatabase pg;
    QSqlDatabase db = pg.open();
    QSqlQuery query(db);
    execOrFail(query, QStringLiteral("CREATE TABLE texte (nr integer PRIMARY KEY, text text)"));

    const QStringList texts{QStringLiteral("Kostenträger"),
                            QStringLiteral("Straßenbeleuchtung – Grünflächen"),
                            QStringLiteral("ÄÖÜ äöü ß € ½ 𝄞"), QStringLiteral("")};
    QSqlQuery insert(db);
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO texte (nr, text) VALUES (?, ?)")));
    for (int i = 0; i < texts.size(); ++i) {
        insert.bindValue(0, i);
        insert.bindValue(1, texts[i]);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }

    // char_length counts characters on the server: equal to the code points only when the bytes
    // arrived as UTF-8 and were stored so.
    execOrFail(query, QStringLiteral(
                          "SELECT nr, text, char_length(text), octet_length(text) FROM texte ORDER BY nr"));
    for (const QString& text : texts) {
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), text);
        QCOMPARE(query.value(2).toInt(), int(text.toUcs4().size()));
        QCOMPARE(query.value(3).toInt(), int(text.toUtf8().size()));
    }
    QVERIFY(!query.next());

    // Umlauts in the statement text itself, and a bound umlaut in a comparison.
    QSqlQuery find(db);
    QVERIFY(find.prepare(QStringLiteral("SELECT nr, 'Mühlbach' FROM texte WHERE text = ?")));
    find.addBindValue(QStringLiteral("Kostenträger"));
    QVERIFY(find.exec());
    QVERIFY(find.next());
    QCOMPARE(find.value(0).toInt(), 0);
    QCOMPARE(find.value(1).toString(), QStringLiteral("Mühlbach"));
}

QTEST_GUILESS_MAIN(TestPgServer)
#include "test_pg_server.moc"
