#pragma once
// The grade conversion the average tests share: the usual table (digits as they are, letters on
// the ECTS steps), and the faculty parameters of a suite that hold it for each faculty named.

#include "foundation/params/_params.h"

#include <QChar>
#include <QString>

#include <initializer_list>
#include <utility>

namespace lumo::test {

inline TParamsF GradeTable()
{
    TParamsF p;
    for (char16_t c = u'1'; c <= u'4'; ++c)
        p.pmZkPrepocetStip[QChar(c)] = c - u'0';
    p.pmZkPrepocetStip[u'A'] = 1;
    p.pmZkPrepocetStip[u'B'] = 1.5;
    p.pmZkPrepocetStip[u'C'] = 2;
    p.pmZkPrepocetStip[u'D'] = 2.5;
    p.pmZkPrepocetStip[u'E'] = 3;
    p.pmZkPrepocetStip[u'F'] = 4;
    return p;
}

// Puts the faculty parameters in place: GradeTable for each of the faculties.
inline void InstallGradeTables(std::initializer_list<const char*> faculties)
{
    TFacultyParamsList list;
    for (const char* faculty : faculties)
        list.Add(QString::fromLatin1(faculty), GradeTable());
    InstallFacultyParams(std::move(list));
}

}  // namespace lumo::test
