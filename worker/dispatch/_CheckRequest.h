#pragma once
// One check request as the queue pass reads it from PZAPISK joined with its study, its faculty's
// parameters and the current academic calendar; the dispatcher and the check routines read it.

#include <QChar>
#include <QDateTime>
#include <QString>

namespace lumo {

struct TParamsF;

// " (ID žádosti " + id + ")": appended to the log lines of a request.
QString RequestIdText(const QString& requestId);

// The request's study: its columns and what the read derives from them. A request without a study
// has all of them empty, so that no line of it carries the study of the request read before it.
struct CheckRequestStudy {
    QString SOIDENT, SFAK, SFID, SPLAN, SSTAV, SNSTAV, SCVYSLSZ, SKRUH, SSTUPR, SETAPA, SDIPLOBOR,
        SROKP, SFINANCE, SNROC, SKREDITNI;
    QString SOBOR, SOBORSPEC, SSPEC, SSPECPUL1;  // trimmed
    bool creditStudy = false;                    // SKREDITNI = "A"
    QChar SDRUH;
    quint16 SSKR = 0;
    quint16 currentYear = 0;  // SKR of the faculty's academic semester valid today, else SSKR
    int SROC = 0;             // 0 when not a number
    QDateTime SDSTAV, SDOSTAV;
    QString universityEmail;  // PAUNIEMAILPHD for SDRUH "D", else PAUNIEMAIL
};

struct CheckRequest : CheckRequestStudy {
    QString requestId;     // PKIDZADOSTI as selected
    QString idText;        // RequestIdText(requestId)
    QDateTime checkStart;  // SYSDATE read with the row (ZACATEK)

    qint32 PKSIDENT = 0;
    QChar PKTYP;  // first character of the type; the null character when empty
    QChar PKSEM;  // first character of the semester
    QString PKTERMIN;
    QString PKTERMINID;
    QString PKSKR;
    QString PKPOVINN;
    QString PKMAIL;
    QString PKZNACKA;
    QString PKKDO;
    QDateTime PKDT;

    // No study row was joined (SOIDENT is null): the study fields (CheckRequestStudy) are empty.
    bool noStudy = false;

    // FacultyParams of SFAK; without a study, those of the installation.
    const TParamsF* params = nullptr;
    bool inTransaction = false;
};

}  // namespace lumo
