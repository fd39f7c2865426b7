#pragma once

// A small user database beside the new installation's own tables: a look-up list, a data
// table of individuals with one column of each kind, tables the data form leaves out ("USER",
// "EXT", "~") and a table whose name is no plain identifier.

#include "TSQLiteSource.h"
#include "database/uUserDatabase.h"

class TUserDatabaseTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char *sql : {
                 "CREATE TABLE LISTColour (id INTEGER, Colour TEXT)",
                 "INSERT INTO LISTColour VALUES (0, 'Red'), (1, 'Green'), (2, 'Blue')",
                 "CREATE TABLE LISTGrade (Grade TEXT)",
                 "INSERT INTO LISTGrade VALUES ('High'), ('s_internal'), ('Low')",
                 "CREATE TABLE Findings (AccessionNo INTEGER, PedigreeID INTEGER, Colour "
                 "INTEGER, Notes MEMO, s_Secret TEXT, BodyWeight REAL, Seen BOOLEAN, Visit DATE, "
                 "Grade TEXT)",
                 "CREATE TABLE UserNotes (AccessionNo INTEGER, PedigreeID INTEGER, Note TEXT)",
                 "CREATE TABLE ExtraFindings (AccessionNo INTEGER, PedigreeID INTEGER, Site TEXT)",
                 "CREATE TABLE EXTDBINFORMATION (Info TEXT)",
                 "CREATE TABLE \"~Scratch\" (AccessionNo INTEGER, PedigreeID INTEGER)",
                 "CREATE TABLE \"Odd name-1\" (AccessionNo INTEGER, PedigreeID INTEGER, "
                 "\"Blood group\" TEXT)",
                 "CREATE TABLE Loose (Anything TEXT)",
             }) {
            exec(QString::fromUtf8(sql), userDB());
        }
        fUserDB = std::make_unique<TUserDatabase>(*fModule);
    }
    void TearDown() override
    {
        fUserDB.reset();
        TSQLiteSourceTest::TearDown();
    }

    std::unique_ptr<TUserDatabase> fUserDB;
};
