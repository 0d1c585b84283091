// The address of a server book as typed on the command line and kept in the
// data folder: what is accepted, what is refused, and that it reads back.

#include "data/Engine.h"
#include "data/ServerAddress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void settingReadsBack();
};

void TestServerAddress::parse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("refused"); // part of the reason; empty when accepted
    QTest::newRow("host and database") << u"postgresql://tanaka@server1/tegata"_qs << u"tanaka"_qs << u"server1"_qs << 0
                                       << u"tegata"_qs << QString();
    QTest::newRow("with a port") << u"postgresql://tanaka@192.168.1.5:5433/tegata"_qs << u"tanaka"_qs
                                 << u"192.168.1.5"_qs << 5433 << u"tegata"_qs << QString();
    QTest::newRow("socket folder") << u"postgresql://tanaka@/tegata?host=/run/postgresql"_qs << u"tanaka"_qs
                                   << u"/run/postgresql"_qs << 0 << u"tegata"_qs << QString();
    QTest::newRow("Japanese database name") << u"postgresql://tanaka@server1/%E6%89%8B%E5%BD%A2"_qs << u"tanaka"_qs
                                            << u"server1"_qs << 0 << u"手形"_qs << QString();
    QTest::newRow("a password is never kept") << u"postgresql://tanaka:himitsu@server1/tegata"_qs << QString()
                                              << QString() << 0 << QString() << u"パスワード"_qs;
    QTest::newRow("no user") << u"postgresql://server1/tegata"_qs << QString() << QString() << 0 << QString()
                             << u"ユーザー名"_qs;
    QTest::newRow("no database") << u"postgresql://tanaka@server1"_qs << QString() << QString() << 0 << QString()
                                 << u"データベース名"_qs;
    QTest::newRow("another scheme") << u"mysql://tanaka@server1/tegata"_qs << QString() << QString() << 0 << QString()
                                    << u"postgresql://"_qs;
    QTest::newRow("an option libpq would take as more") << u"postgresql://tanaka@server1/tegata?sslmode=disable"_qs
                                                        << QString() << QString() << 0 << QString() << u"sslmode"_qs;
}

void TestServerAddress::parse()
{
    QFETCH(QString, typed);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, refused);
    QString why;
    const std::optional<ServerAddress> a = ServerAddress::parse(typed, &why);
    if (!refused.isEmpty()) {
        QVERIFY(!a);
        QVERIFY2(why.contains(refused), qPrintable(why));
        return;
    }
    QVERIFY2(a, qPrintable(why));
    QCOMPARE(a->user, user);
    QCOMPARE(a->host, host);
    QCOMPARE(a->port, port);
    QCOMPARE(a->database, database);
    // What the setting file keeps reads back as the same address.
    const std::optional<ServerAddress> again = ServerAddress::parse(a->url(), &why);
    QVERIFY2(again, qPrintable(a->url()));
    QCOMPARE(again->url(), a->url());
    QCOMPARE(again->host, host);
    QCOMPARE(again->database, database);
}

void TestServerAddress::settingReadsBack()
{
    QTemporaryDir dir;
    QVERIFY(!serverbook::readSetting(dir.path()));
    ServerAddress a;
    a.user = u"O'Hara"_qs;
    a.host = u"/tmp/a folder"_qs;
    a.port = 5433;
    a.database = u"手形"_qs;
    serverbook::writeSetting(dir.path(), a);
    const std::optional<ServerAddress> read = serverbook::readSetting(dir.path());
    QVERIFY(read);
    QCOMPARE(read->url(), a.url());
    QCOMPARE(read->user, a.user);
    QCOMPARE(read->host, a.host);
    // A damaged setting is refused with a message, never taken as the file book.
    QFile f(dir.filePath(serverbook::kSettingFile));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("garbage");
    f.close();
    QVERIFY_THROWS_EXCEPTION(DbError, serverbook::readSetting(dir.path()));
    serverbook::removeSetting(dir.path());
    QVERIFY(!serverbook::readSetting(dir.path()));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "test_server_address.moc"
