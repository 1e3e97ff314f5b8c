#pragma once
// What the database tests of the code replacement and the merge jobs share: their fixture, a small
// catalogue of referencing tables around the code list MJ_KRAJ and the person table, the rows every
// test starts from, and readers of the tables' contents.

#include "foundation/catalog/_Num.h"
#include "foundation/session/_Conn.h"

#include "tests/support/TestDb.h"
#include "tests/support/foundation/DbTest.h"
#include "worker/tests/PassTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <string>

namespace lumo::test {

// The tables and the catalogue rows, made once per suite as the schema's owner.
//
// MJ_KRAJ (on-demand code list) is referred to by
//   MJ_ADRESA.KRAJ, MJ_ADRESA.KRAJ_PUVODNI   important, no key
//   MJ_CLEN.KRAJ                             important, in the primary key (OIDENT, KRAJ)
//   MJ_POMOCNA.KRAJ                          auxiliary, in the unique index (KRAJ, ROK)
//   MJ_NIKDY.KRAJ                            never counted or replaced (KONTROLA "F")
//   ZPOKUSY.KRAJ                             never (the table is left out by name)
//   CZV_ATRIB value of the attribute KRAJ_SIDLA
// STUPR (cached code list) is held by OBOR.STUPR and OBOR.STUPR2 without its first character.
// OSOBAUZIV.OIDENT is referred to by OSOBALOGIN.OIDENT and UZMEMO.UOIDENT (primary keys),
// XX.XOIDENT (in XX's unique index), MJ_CLEN.OIDENT (primary key) and MJ_OSOBA_REF.OIDENT
// (auxiliary).
inline void CreateMergeCatalogue(TestDb& db)
{
    db.exec(R"(
SET ROLE stdowner;
CREATE TABLE stdowner.mj_kraj (kod varchar(10) PRIMARY KEY, nazev varchar(100) NOT NULL,
  anazev varchar(100), zkratka varchar(20), dod timestamp(0), ddo timestamp(0), neplatnost varchar(1));
CREATE TABLE stdowner.mj_adresa (id integer PRIMARY KEY, kraj varchar(10), kraj_puvodni varchar(10));
CREATE TABLE stdowner.mj_clen (oident integer, kraj varchar(10), poznamka varchar(50),
  PRIMARY KEY (oident, kraj));
CREATE TABLE stdowner.mj_pomocna (id integer PRIMARY KEY, kraj varchar(10), rok integer,
  UNIQUE (kraj, rok));
CREATE TABLE stdowner.mj_nikdy (kraj varchar(10));
CREATE TABLE stdowner.mj_osoba_ref (id integer PRIMARY KEY, oident integer);
CREATE TABLE IF NOT EXISTS stdowner.obor (kod varchar(10) PRIMARY KEY);
ALTER TABLE stdowner.obor ADD COLUMN IF NOT EXISTS stupr varchar(10),
  ADD COLUMN IF NOT EXISTS stupr2 varchar(10);
CREATE TABLE IF NOT EXISTS stdowner.stupr (kod varchar(10) PRIMARY KEY);
ALTER TABLE stdowner.stupr ADD COLUMN IF NOT EXISTS nazev varchar(100),
  ADD COLUMN IF NOT EXISTS anazev varchar(100), ADD COLUMN IF NOT EXISTS zkratka varchar(20),
  ADD COLUMN IF NOT EXISTS dod timestamp(0), ADD COLUMN IF NOT EXISTS ddo timestamp(0),
  ADD COLUMN IF NOT EXISTS neplatnost varchar(1);
RESET ROLE;

INSERT INTO stdowner.tabulky (tabulka, sloupec, odkaz, kontrola, jepk, cislo, typsl) VALUES
  ('MJ_ADRESA', 'ID', NULL, NULL, 'T', 1, 'N'),
  ('MJ_ADRESA', 'KRAJ', 'MJ_KRAJ.KOD', 'T', 'N', 2, 'C'),
  ('MJ_ADRESA', 'KRAJ_PUVODNI', 'mj_kraj.kod', 'T', NULL, 3, 'C'),
  ('MJ_CLEN', 'OIDENT', 'OSOBAUZIV.OIDENT', 'T', 'T', 1, 'N'),
  ('MJ_CLEN', 'KRAJ', 'MJ_KRAJ.KOD', 'T', 'T', 2, 'C'),
  ('MJ_CLEN', 'POZNAMKA', NULL, NULL, 'N', 3, 'C'),
  ('MJ_POMOCNA', 'ID', NULL, NULL, 'T', 1, 'N'),
  ('MJ_POMOCNA', 'KRAJ', 'MJ_KRAJ.KOD', 'N', 'N', 2, 'C'),
  ('MJ_POMOCNA', 'ROK', NULL, NULL, 'N', 3, 'N'),
  ('MJ_NIKDY', 'KRAJ', 'MJ_KRAJ.KOD', 'F', NULL, 1, 'C'),
  ('ZPOKUSY', 'KRAJ', 'MJ_KRAJ.KOD', 'T', NULL, 9, 'C'),
  ('OSOBALOGIN', 'OIDENT', 'OSOBAUZIV.OIDENT', 'T', 'T', 1, 'N'),
  ('UZMEMO', 'UOIDENT', 'OSOBAUZIV.OIDENT', 'T', 'T', 1, 'N'),
  ('XX', 'IDXX', NULL, NULL, 'T', 1, 'N'),
  ('XX', 'XROLE', NULL, NULL, 'N', 2, 'N'),
  ('XX', 'XOIDENT', 'OSOBAUZIV.OIDENT', 'T', 'N', 3, 'N'),
  ('XX', 'XFAKULTA', NULL, NULL, 'N', 4, 'C'),
  ('XX', 'XUSTAV', NULL, NULL, 'N', 5, 'C'),
  ('XX', 'XREF', NULL, NULL, 'N', 6, 'C'),
  ('MJ_OSOBA_REF', 'OIDENT', 'OSOBAUZIV.OIDENT', 'N', NULL, 2, 'N');
INSERT INTO stdowner.tabsinde (tabulka, indjmeno, indpole, unikatni) VALUES
  ('MJ_POMOCNA', 'MJ_POMOCNA_U', 'KRAJ', 'A'), ('MJ_POMOCNA', 'MJ_POMOCNA_U', 'ROK', 'A'),
  ('MJ_ADRESA', 'MJ_ADRESA_I', 'KRAJ', 'N'),
  ('XX', 'XX_U', 'XROLE', 'A'), ('XX', 'XX_U', 'XOIDENT', 'A'), ('XX', 'XX_U', 'XFAKULTA', 'A'),
  ('XX', 'XX_U', 'XREF', 'A'), ('XX', 'XX_U', 'XUSTAV', 'A');
INSERT INTO stdowner.czv_ciselniky (cctabulka, ccpolozka, ccsloupec) VALUES
  ('MJ_KRAJ', 'KRAJ_SIDLA', 'KOD');
INSERT INTO stdowner.tabnum (ttabjmeno, ttabnazev, ttypnum, tfrelec) VALUES
  ('MJ_KRAJ', 'Kraje', 'E', '0'), ('STUPR', 'Stupně studia', 'I', '0');
INSERT INTO stdowner.role (rid, rnazev) VALUES (1, 'Studijní'), (2, 'Vedoucí');
INSERT INTO stdowner.regexp_kontroly (rkod, rexpr, rexprmatch, rpopischyby) VALUES
  ('EMAIL', '^[^@\s]+@[^@\s]+\.[a-z]{2,}$', 'i', 'Chybný e-mail.');
)");
}

// The rows every test starts from: codes A, B, C of MJ_KRAJ referred to in every way, the
// STUPR codes X1, X2 in OBOR, persons 1001 to 1004 without logins, no jobs.
inline void ResetMergeData(TestDb& db)
{
    db.exec(R"(
DELETE FROM stdowner.job_mail; DELETE FROM stdowner.job_mail_text;
DELETE FROM stdowner.job_tabnum_sluc; DELETE FROM stdowner.job_osoba_sluc;
DELETE FROM stdowner.mj_adresa; DELETE FROM stdowner.mj_clen; DELETE FROM stdowner.mj_pomocna;
DELETE FROM stdowner.mj_nikdy; DELETE FROM stdowner.mj_osoba_ref; DELETE FROM stdowner.czv_atrib;
DELETE FROM stdowner.obor; DELETE FROM stdowner.stupr; DELETE FROM stdowner.mj_kraj;
DELETE FROM stdowner.xx; DELETE FROM stdowner.uzmemo; DELETE FROM stdowner.osobalogin;
DELETE FROM stdowner.osobauziv;
INSERT INTO stdowner.mj_kraj (kod, nazev) VALUES ('A', 'Alfa'), ('B', 'Beta'), ('C', 'Gama');
INSERT INTO stdowner.mj_adresa (id, kraj, kraj_puvodni) VALUES
  (1, 'A', 'A'), (2, 'A', 'B'), (3, 'B', NULL), (4, 'C', 'A');
INSERT INTO stdowner.mj_clen (oident, kraj, poznamka) VALUES
  (1, 'A', 'koliduje'), (1, 'B', 'zustava'), (2, 'A', 'presun');
INSERT INTO stdowner.mj_pomocna (id, kraj, rok) VALUES
  (10, 'A', 2020), (11, 'B', 2020), (12, 'A', 2021);
INSERT INTO stdowner.mj_nikdy (kraj) VALUES ('A');
INSERT INTO stdowner.czv_atrib (caid, cpovinn, cpolozka, chodnota1) VALUES
  (1, 'P1', 'KRAJ_SIDLA', 'A'), (2, 'P2', 'JINY', 'A'), (3, 'P3', 'KRAJ_SIDLA', 'C');
INSERT INTO stdowner.stupr (kod, nazev) VALUES ('X1', 'Bakalářský'), ('X2', 'Magisterský');
INSERT INTO stdowner.obor (kod, stupr, stupr2) VALUES ('O1', '1', '2'), ('O2', '2', '1');
INSERT INTO stdowner.osobauziv (oident, ologin, oidos, oprijmeni) VALUES
  (1001, NULL, NULL, 'Nováková'), (1002, NULL, NULL, 'Nováková'),
  (1003, NULL, NULL, 'Svoboda'), (1004, NULL, NULL, 'Svoboda');
)");
}

// The fixture of the merges' database tests (see WorkerDbTest): the catalogue made once per suite,
// the rows of ResetMergeData before every test, and connectWorker for a session with the code-list
// catalogue loaded (the log emptied after it).
template <class Fixture, class App = QCoreApplication>
class MergeDbTest : public WorkerDbTest<Fixture, App> {
    using Base = WorkerDbTest<Fixture, App>;

public:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        CreateMergeCatalogue(*Base::db);
    }

protected:
    void SetUp() override
    {
        Base::SetUp();
        ResetMergeData(*Base::db);
    }
    void TearDown() override
    {
        CloseSession();
        Base::TearDown();
    }
    void connectWorker()
    {
        Base::connect();
        ASSERT_TRUE(LoadCodeListCatalogue(QStringLiteral("TFRELEC")));
        QFile::remove(LogFileName);
    }
};

// The rows of a table as "a|b|c" lines in order, joined by ";".
inline std::string Rows(TestDb& db, const std::string& columns, const std::string& table,
                        const std::string& order)
{
    return db.exec("SELECT coalesce(string_agg(concat_ws('|', " + columns + "), ';' ORDER BY "
                   + order + "), '') FROM stdowner." + table);
}

}  // namespace lumo::test
