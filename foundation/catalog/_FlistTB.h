#pragma once
// The table catalogue: the keys of the database tables that the shared code names by key instead of
// by a literal, the Oracle name of each key, the Czech captions of the first keys, and the filter
// and sort state of the 89 main tables, which queries on a main table append (ApplyTableFilter).

#include "foundation/catalog/generated/_FlistTB_tCo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>

#include <array>

namespace lumo {

// The Oracle name of each key 0..1197 (tbNic has none).
extern const QStringView TableNames[kTableCount];
// The captions of the keys 0..218.
extern const QStringView TableCaptions[kTableCaptionCount];

// The name of a key; empty for tbNic and out-of-range values.
QString TableName(int key);
// The caption of a key; empty beyond the captioned keys.
QString TableCaption(int key);

// The key of a table name (case-insensitive), the first one when a name repeats; tbNic when the name
// is unknown, or when MainOnly and the key is above 88. An empty name gives key 0.
tCo TableIndexByName(const QString& name, bool mainOnly);

// Filter and sort state of one main table.
struct FilTrid {
    bool Zmeneno = false;
    QStringList AktualniFiltr;
    QStringList AktualniSQLFiltr;
    QString AktualniTextFiltr;
    QString AktualniSQLTrideni;
    QString AktualniTextTrideni;
    quint8 AktualniPocetPoliVTrideni = 0;
    QStringList AktualniPolozkyTrideni;
    QString JednotlivaPoleTrideni;
};

// One condition of a filter item.
struct TPodm_Row {
    tCo PolTabulka = tbNic;
    QString PolTyp, PolCislo, Vztah, Identifikator, Promenna, PodminkaText, Relace, Hodnota1,
        Hodnota2, SQL;
    int Typ = 0;
    int Poradi = 0;
    QChar Expirace;
};

// One filter item definition.
struct TPolozka_Row {
    QString druh, typ, ikona, bcislo, cislo, numname, nazev, nazevUziv, SQLDotaz, DTyp, DPodTyp,
        Vazba, DBFNadpis, USTyp;
    bool ciselnik = false, varianty = false, rozsah = false, aktivni = false, zmeneno = false,
         negace = false, vyplneno = false, nevyplneno = false, PresnaShoda = false,
         Diakritika = false, Pismena = false, Sablona = false, Translit = false;
    QList<TPodm_Row> podminky;
    QString PodminkyText, Nadpis;
    int PoradiVeStromu = 0;
};

// One sort item.
struct TTrideniPol_Row {
    QString Druh, DTyp, DPodTyp, Cislo, Kod, Nazev, Ikona, SQLVysledek, Ciselnik, Inum;
    int poradi = 0;
    bool TrCiselnik = false, TrInum = false, TrNazev = false, TrDesc = false, TrNull = false;
};

// The current state of each main table and a saved copy.
extern std::array<FilTrid, kMainTableCount> FilterState;
extern std::array<FilTrid, kMainTableCount> SavedFilterState;

// Appends the table's current filter ("where" or "AND" and the filter lines) and sort ("order by "
// and the sort text) to the SQL lines, then prepares them (PrepareSql). Returns PrepareSql's result.
// Throws std::out_of_range for a key above 88.
bool ApplyTableFilter(QStringList& sql, int key);
// Caption of the current filter: for keys 0..15 the caption of the role's own filter of the table
// (UserRights), " || " and the table's filter caption; for keys 16..88 " || " and the filter
// caption; empty above 88.
QString FilterCaptionOfTable(int key);
// Caption of the current sort order; empty above 88.
QString SortCaptionOfTable(int key);
// The record-owner condition of a table (certificates and exam reports of the signed-in user, the
// register of the current faculty in a multi-faculty installation), or empty.
QString OwnerCondition(int key);
// Empties the state of all 89 main tables.
void ClearFilterState();

// A filter definition row (column name in upper case -> value; a null QVariant for NULL) into an
// item of the filter tree.
void FillFilterItem(TPolozka_Row& row, const QVariantMap& definition, bool isGroup,
                    const QString& binding);
// Every double quote followed by "@" gets the alias and "." after the two characters; without an
// alias the SQL is unchanged.
QString QualifyPlaceholders(const QString& sql, const QString& alias);

// A named block of SQL lines.
struct SqlBlock {
    QString name;
    QStringList lines;
};
extern QList<SqlBlock> SqlBlocks;
// Fills SqlBlocks: a line names a block; the lines after it up to "--- (" are skipped, the lines
// after that up to "--- );" are the block's content.
void SplitSqlBlocks(const QStringList& lines);

}  // namespace lumo
