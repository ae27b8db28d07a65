#pragma once

#include <optional>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tavo {

// A fresh, empty database on the private PostgreSQL test server (scripts/pg-test-server.sh, named by
// the environment variable TAVO_TEST_PG), made for one test and dropped again with the object.
// Tests that need it skip when available() is false:
//     if (!PgTestDatabase::available())
//         QSKIP("kein PostgreSQL-Testserver (TAVO_TEST_PG)");
class PgTestDatabase {
public:
    // The parts of a postgresql://user[:password]@host[:port]/dbname address.
    struct Address {
        QString host;
        int port = 5432;
        QString user;
        QString password;
        QString database;
    };

    // Whether a test server is named by TAVO_TEST_PG.
    static bool available();
    // The server's address from TAVO_TEST_PG (its database is the one new databases are made from).
    static QString serverUrl();
    // Splits a postgresql:// (or postgres://) address; nothing when it is not one.
    static std::optional<Address> parseUrl(const QString& url);

    // Creates the database; a server that cannot be reached ends the test program with the driver's text.
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    QString name() const { return m_name; }
    // postgresql://user@host:port/<name>, the address the program is given.
    QString url() const;
    // An open QPSQL connection to the database, removed again with the object.
    QSqlDatabase open();

    // Whether a database of that name exists on the test server.
    static bool exists(const QString& name);

private:
    QString m_name;
    QStringList m_connections;
};

} // namespace tavo
