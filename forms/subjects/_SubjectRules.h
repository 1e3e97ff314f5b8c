#pragma once
// The parts of the subject editors' rules that both editors run: the chain that stops at the first
// failure, and the numbers of the two semesters. Used by the rules' own units only.

#include "forms/subjects/_epredm.h"

#include <functional>

namespace lumo::subject_rules {

// The rules run one after the other: each one's text goes back into its control, the first failure
// ends the chain.
class RuleChain {
public:
    explicit RuleChain(TSubjectVerdict& verdict) : v_(verdict) {}

    bool Failed() const { return !v_.ok; }
    // A text put back into the control, when it differs from what the control holds.
    void Write(SubjectControl control, const QString& original, const QString& text);
    // A field check's verdict on the control that held Original; false when it failed.
    bool Check(SubjectControl control, const QString& original, const TFieldVerdict& verdict);
    void Fail(const QString& message, SubjectControl focus);
    void AddMessage(const QString& message) { v_.messages << message; }

private:
    TSubjectVerdict& v_;
};

// The numbers of both semesters as the controls of an editor's view hold them.
template <class View>
TSemesterTexts SemesterTextsOf(const View& view)
{
    TSemesterTexts n;
    n.lecture1 = view.text(SubjectControl::Lecture1);
    n.seminar1 = view.text(SubjectControl::Seminar1);
    n.points1 = view.text(SubjectControl::Points1);
    n.credits1 = view.text(SubjectControl::Credits1);
    n.lecture2 = view.text(SubjectControl::Lecture2);
    n.seminar2 = view.text(SubjectControl::Seminar2);
    n.points2 = view.text(SubjectControl::Points2);
    n.credits2 = view.text(SubjectControl::Credits2);
    return n;
}

// "2" semesters.
bool TwoSemesters(const QString& count);
// The numbers of a semester the subject has become "0" when empty, those of a second semester it
// does not have are cleared.
void FillSemesterNumbers(RuleChain& chain, TSemesterTexts& numbers, bool two);
// Whether the institution's subjects carry the attribute flags 1, 2, 3, 4 and 6; their boxes are
// shown only then, those of "XXX" and "YYY" never (SetVisible is told each box's visibility).
bool ShowAttributeBoxes(const std::function<void(SubjectFlag, bool)>& setVisible);
// The lectures, seminars and points of the first semester (and with two semesters of the second)
// whole numbers from 0 to 999, required.
bool CheckSemesterRanges(RuleChain& chain, const TSemesterTexts& numbers, bool two);

}  // namespace lumo::subject_rules
