/*
 * Checks the reading and writing of connection strings and their translation into the settings of
 * a Qt database driver. One table covers the parser: quoting, blanks, letter case, repeated keys
 * and missing values. A second table gives whole strings to qtConnectionFor and compares driver,
 * database, host, port, user, password and options. The remaining tests cover masking, writing
 * values so that they parse back unchanged, and the short source name meant for display. Passwords
 * are compared inside EXPECT_TRUE, because EXPECT_EQ would print both values on a failure.
 */
#include "database/uConnectionString.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    const char *text;
    const char *key;
    // No value means that the key is not found, while an empty text means that the key is there
    // with nothing after its equals sign; the rows missingKey and emptyValue keep the two apart.
    std::optional<const char *> value;
};

class ConnectionItemsParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ConnectionItemsParse, readsTheValue)
{
    const ParseCase &c = GetParam();
    const auto value =
        TConnectionItems::parse(QString::fromUtf8(c.text)).value(QString::fromUtf8(c.key));
    // Fatal, because the comparisons below dereference c.value: once past this line and the
    // return, both sides are known to hold a value.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (!value)
        return;
    // A password is compared without printing it.
    const QString key = QString::fromUtf8(c.key);
    if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
        EXPECT_TRUE(*value == QString::fromUtf8(*c.value)) << "password differs";
    } else {
        EXPECT_EQ(value->toStdString(), std::string(*c.value));
    }
}

// Inside quotes a semicolon is text and a doubled quote stands for one, so "a;b""c" reads as
// a;b"c. Blanks around a bare value are dropped, those inside quotes are kept. A doubled equals
// sign belongs to the key: a==b=c is the key a=b with the value c. After the first single equals
// sign the rest is value, as in x=y. A quote that is never closed runs to the end of the text.
const ParseCase kParseCases[] = {
    {"plain", "Provider=X;Data Source=a.mdb", "Data Source", "a.mdb"},
    {"keyCase", "provider=X;DATA SOURCE= a.mdb ;", "data source", "a.mdb"},
    {"doubleQuoted", "Password=\"a;b\"\"c\";User=u", "password", "a;b\"c"},
    {"singleQuoted", "Password='it''s;x' ;User=u", "Password", "it's;x"},
    {"otherQuoteInside", "Password='say \"hi\"'", "Password", "say \"hi\""},
    {"quotedKeepsBlanks", "Password=' a b '", "Password", " a b "},
    {"afterQuotedValue", "Password='p';User=u", "User", "u"},
    {"lastWins", "Server=a;SERVER=b", "Server", "b"},
    {"equalsInKey", "a==b=c", "a=b", "c"},
    {"equalsInValue", "Extended Properties=x=y", "Extended Properties", "x=y"},
    {"emptyValue", "Password=;User=u", "Password", ""},
    {"itemWithoutValueIgnored", "junk;User=u", "junk", std::nullopt},
    {"missingKey", "User=u", "Server", std::nullopt},
    {"unterminatedQuote", "Password='abc", "Password", "abc"},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table,
                         ConnectionItemsParse,
                         ::testing::ValuesIn(kParseCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct SpecCase
{
    const char *name;
    const char *text;
    const char *driver;
    eDBTypes kind;
    const char *databaseName;
    const char *host;
    // Port -1 means that none was given or that the text was not a number, as in the row
    // mysqlUidPwd with port=abc.
    int port;
    const char *user;
    const char *password;
    const char *options;
};

class QtConnectionFor : public ::testing::TestWithParam<SpecCase>
{
};

TEST_P(QtConnectionFor, givesDriverAndOptions)
{
    const SpecCase &c = GetParam();
    const TQtConnectionSpec spec = qtConnectionFor(QString::fromUtf8(c.text));
    EXPECT_EQ(spec.driver.toStdString(), c.driver);
    // A string that leads to no driver is checked only for its empty driver name; the other
    // columns of such a row are fillers.
    if (!spec.isValid())
        return;
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(spec.databaseName.toStdString(), c.databaseName);
    EXPECT_EQ(spec.hostName.toStdString(), c.host);
    EXPECT_EQ(spec.port, c.port);
    EXPECT_EQ(spec.userName.toStdString(), c.user);
    // Compared without printing: a password never reaches the test output.
    EXPECT_TRUE(spec.password == QString::fromUtf8(c.password)) << "password differs";
    EXPECT_EQ(spec.connectOptions.toStdString(), c.options);
    // No text that may be shown holds the password.
    if (!spec.password.isEmpty()) {
        // For ODBC the database name is itself a connection string, so this catches a password
        // item left inside it.
        EXPECT_FALSE(spec.databaseName.contains(spec.password));
        EXPECT_FALSE(spec.shownSource().contains(spec.password));
    }
}

// For QODBC the server, port, database and user are packed into databaseName, which leaves host
// and user empty and port -1. The password stays apart and is braced where it holds special
// characters: a closing brace is doubled and the whole enclosed, so p{w} becomes {p{w}}}, and s;x
// becomes {s;x}. In sqlNcliWithPort the address srv,1444 is split into server and port, and the
// bare Database=a;b ends at the semicolon. CLIENT_FOUND_ROWS makes MySQL report the rows an UPDATE
// matched, not only those it altered.
const SpecCase kSpecCases[] = {
    {"jet",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/PedigreeDatabase.mdb;Persist Security "
     "Info=False",
     "QSQLITE",
     dbtMSAccess,
     "/data/PedigreeDatabase.mdb",
     "",
     -1,
     "",
     "",
     ""},
    {"ace",
     "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/a b/x.accdb\"",
     "QSQLITE",
     dbtMSAccess,
     "/a b/x.accdb",
     "",
     -1,
     "",
     "",
     ""},
    {"mdbWithoutProvider",
     "Data Source=/d/laptopUserDB.MDB",
     "QSQLITE",
     dbtMSAccess,
     "/d/laptopUserDB.MDB",
     "",
     -1,
     "",
     "",
     ""},
    {"mysqlDriver",
     "Provider=MSDASQL;Driver={MySQL ODBC 5.1 Driver};Server=db.local;Port=3307;Database=peds;"
     "User=ann;Password='s;e''cret';Option=3",
     "QMYSQL",
     dbtMySql,
     "peds",
     "db.local",
     3307,
     "ann",
     "s;e'cret",
     "CLIENT_FOUND_ROWS"},
    {"mysqlUidPwd",
     "provider=MySQLProv;SERVER=h;uid=bob;pwd=x;database=d;port=abc",
     "QMYSQL",
     dbtMySql,
     "d",
     "h",
     -1,
     "bob",
     "x",
     "CLIENT_FOUND_ROWS"},
    {"sqlOleDb",
     "Provider=SQLOLEDB.1;Password=p{w};Persist Security Info=True;User ID=sa;"
     "Initial Catalog=Pedigrees;Data Source=srv\\INST",
     "QODBC",
     dbtSQLServer,
     "DRIVER={FreeTDS};SERVER=srv\\INST;DATABASE=Pedigrees;UID=sa",
     "",
     -1,
     "",
     "{p{w}}}",
     ""},
    {"sqlNcliWithPort",
     "Provider=SQLNCLI11;Data Source=srv,1444;Database=a;b;User ID=u;Pwd=pw",
     "QODBC",
     dbtSQLServer,
     "DRIVER={FreeTDS};SERVER=srv;PORT=1444;DATABASE=a;UID=u",
     "",
     -1,
     "",
     "pw",
     ""},
    // Other makes through their own ODBC drivers under unixODBC.
    {"msdasqlDsn",
     "Provider=MSDASQL.1;Persist Security Info=False;DSN=Clinic;UID=reader;PWD='s;x'",
     "QODBC",
     dbtSQLServer,
     "DSN=Clinic;UID=reader",
     "",
     -1,
     "",
     "{s;x}",
     ""},
    {"odbcDriverOnly",
     "Driver={SQLite3};Database=/data/clinic db.sqlite",
     "QODBC",
     dbtSQLServer,
     "Driver={SQLite3};Database=/data/clinic db.sqlite",
     "",
     -1,
     "",
     "",
     ""},
    {"msdasqlExtendedProperties",
     "Provider=MSDASQL.1;Extended Properties=\"DSN=Clinic;Pwd=pw;Trusted_Connection=Yes\"",
     "QODBC",
     dbtSQLServer,
     "DSN=Clinic;Trusted_Connection=Yes",
     "",
     -1,
     "",
     "pw",
     ""},
    {"unknown",
     "Provider=OraOLEDB.Oracle;Data Source=orcl",
     "",
     dbtMSAccess,
     "",
     "",
     -1,
     "",
     "",
     ""},
    {"empty", "", "", dbtMSAccess, "", "", -1, "", "", ""},
};

// Prints each row under its own name, so the same naming rule applies here as for the parse table.
INSTANTIATE_TEST_SUITE_P(Table,
                         QtConnectionFor,
                         ::testing::ValuesIn(kSpecCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConnectionString, withoutPasswordMasksEveryPasswordItem)
{
    // The first password holds a semicolon inside quotes. Cutting the text at each semicolon would
    // mask only the first half and leave secret readable. PWD is a second spelling and has to be
    // masked as well.
    const QString text = QStringLiteral(
        "Provider=MySQLProv;Password='top;secret';PWD=other;Server=h;Data Source=\"a;b\"");
    const QString shown = withoutPassword(text);
    EXPECT_FALSE(shown.contains(QLatin1String("secret")));
    EXPECT_FALSE(shown.contains(QLatin1String("other")));
    // What remains reads back as the same items.
    const TConnectionItems back = TConnectionItems::parse(shown);
    EXPECT_EQ(back.value(QStringLiteral("Password")), QStringLiteral("***"));
    // The unmasked source also holds a semicolon, so masking has to keep or restore its quotes for
    // the text to parse again.
    EXPECT_EQ(back.value(QStringLiteral("data source")), QStringLiteral("a;b"));
    EXPECT_EQ(back.value(QStringLiteral("Server")), QStringLiteral("h"));
}

// Whatever a value holds, written into a connection string it reads back unchanged.
TEST(ConnectionString, writtenValuesReadBackUnchanged)
{
    // Values that begin with an equals sign are the hard ones. Written bare, =x would give
    // Database==x, where the doubled sign is read as part of the key and the value is lost, so
    // such values need quoting.
    const char *values[] = {"plain",
                            "",
                            "a;b",
                            " blanks around ",
                            "it's",
                            "say \"hi\"",
                            "x=y",
                            "=starts with an equals sign",
                            "==",
                            "=",
                            "'='"};
    for (const char *text : values) {
        const QString value = QString::fromUtf8(text);
        EXPECT_EQ(TConnectionItems::parse(QStringLiteral("Server=h;Database=")
                                          + connectionItemValue(value))
                      .value(QStringLiteral("Database")),
                  value)
            << text;
        // withPasswordItem gets a string without a trailing semicolon, so it has to add the
        // separator itself, unlike the line above, which supplies the key and the equals sign.
        EXPECT_TRUE(TConnectionItems::parse(withPasswordItem(QStringLiteral("Server=h"), value))
                        .value(QStringLiteral("Password"))
                    == value)
            << "password differs";
    }
}

TEST(ConnectionString, shownSourceNamesTheDatabaseOnly)
{
    // The form is host:port/database on MySQL and server/database on SQL Server. With only a DSN
    // the name of the DSN is shown, and for a driver with a file the path.
    EXPECT_EQ(qtConnectionFor(QStringLiteral("Driver=MySQL;Server=h;Port=3306;Database=d;Pwd=x"))
                  .shownSource(),
              QStringLiteral("h:3306/d"));
    EXPECT_EQ(qtConnectionFor(
                  QStringLiteral("Provider=SQLOLEDB;Data Source=s;Initial Catalog=c;Password=x"))
                  .shownSource(),
              QStringLiteral("s/c"));
    EXPECT_EQ(qtConnectionFor(QStringLiteral("Provider=MSDASQL;DSN=Clinic;PWD=x")).shownSource(),
              QStringLiteral("Clinic"));
    EXPECT_EQ(qtConnectionFor(QStringLiteral("Driver={SQLite3};Database=/d/c.db")).shownSource(),
              QStringLiteral("/d/c.db"));
}

} // namespace
