#pragma once
// The foreign-subject editor's row on the program's session: the subject editors' row with the
// exam count, the generator of the codes, the plan's small groups and the placement into one.

#include "forms/subjects/_epredm_db.h"
#include "forms/subjects/_epredmcizi.h"

namespace lumo {

class TForeignSubjectRecordDb : public TSubjectRecordDb, public TForeignSubjectRecord {
public:
    std::optional<int> examCount(const QString& code) override;
    int nextCodeValue() override;
    std::optional<QList<TSmallGroupItem>> smallGroups(const QString& plan, int year) override;
    bool placeInSmallGroup(const QString& group, int year, const QString& code, int credits,
                           QString& error) override;
};

// "Select count (*) from ZKOUS where ZPOVINN = " with the code bound, on Query (its text
// replaced); none when it failed (reported). The subject picker counts the same way.
std::optional<int> SubjectExamCount(::TOraQuery& query, const QString& code);

}  // namespace lumo
