/*
 * Builds a list of named pictures and saves each one as a PNG file. An entry holds a closure that
 * puts a window into a state, hands it to a callback while it is shown, and then puts it back or
 * lets it be destroyed. RenderWindowShots supplies the callback, which draws the window through
 * SaveWindowShot, so building the list opens nothing. Entries run in list order in one process,
 * and several of them use the same kept window, which is why they tidy up after the callback.
 */
#include "worker/shots/_Shots.h"

#include "forms/feetypes/_PopTypOmez_form.h"
#include "forms/navigation/_notysek_form.h"
#include "forms/navigation/_okna_form.h"
#include "forms/navigation/_skok_form.h"
#include "foundation/codelist/_Num_form.h"
#include "foundation/listwin/_VyberUR_form.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/messages/_ZpravaObr.h"
#include "foundation/params/_params.h"
#include "foundation/session/_Conn.h"
#include "foundation/session/_OraQuery.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login_form.h"
#include "worker/merge/_eKodKod_form.h"
#include "worker/window/_Lumo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// A window that the program keeps for the run: shown for the picture, then hidden again.
void showKept(QWidget& window, const TShotWindow::Shoot& shoot)
{
    // Remembered before show(), so that a window already open when the pictures are taken stays
    // open afterwards.
    const bool wasVisible = window.isVisible();
    window.show();
    shoot(window);
    if (!wasVisible)
        window.hide();
}

// Makes a list entry only; the message window is created when the entry is rendered and destroyed
// when the closure ends, so nothing has to be put back.
TShotWindow pictureMessage(const QString& name, const QString& text, int kind)
{
    // Text and kind are captured by value because the closure runs long after this call's
    // reference parameters are gone.
    return {name, [text, kind](const TShotWindow::Shoot& shoot) {
                TZpravaObr w;
                w.prepare(text, kind);
                w.show();
                shoot(w);
            }};
}

// The record-jump window on the students of the database, with a bookmark of the first one and a
// surname typed; the list is unbound again before the query goes.
void shootSkok(const TShotWindow::Shoot& shoot)
{
    // Returning without calling shoot leaves no file, and RenderWindowShots then names the entry
    // as failed.
    TFSkok* f = FSkok();
    if (!f)
        return;
    ::TOraQuery students(ProgramSession());
    // The order by decides which student is the first row, and so whose bookmark appears in the
    // picture. The columns are the ones read by name below.
    students.SetSQLText(u"select SIDENT, SPRIJMENI, SJMENO, SSTAV, SSKR, SOBOR, SROC from STUDIUM "
                        u"order by SPRIJMENI, SJMENO"_s);
    // A failed query does not lose the picture: Active() is then false, so the window gets a null
    // source and no bookmark is added.
    try {
        students.Open();
    } catch (const std::exception&) {
        // Without the students the window is drawn unbound.
    }
    const bool wasVisible = f->isVisible();
    // The window holds a pointer to a query local to this function, so it has to be unbound again
    // before the function returns.
    f->NapojNaData(students.Active() ? &students : nullptr);
    // shown first: showing takes up the bookmarks the sign-in read
    f->show();
    // Read after show(), so the copy includes the bookmarks taken up there and restoring it later
    // loses none of them.
    const QStringList before = f->bookmarkLines();
    if (students.Active() && !students.IsEmpty()) {
        // The values are positional; the empty seventh one keeps SIDENT in the eighth place.
        TBookmarkSource row{students.FieldByName(u"SPRIJMENI"_s).AsString(),
                            students.FieldByName(u"SJMENO"_s).AsString(),
                            students.FieldByName(u"SSTAV"_s).AsString(),
                            students.FieldByName(u"SSKR"_s).AsString(),
                            students.FieldByName(u"SOBOR"_s).AsString(),
                            students.FieldByName(u"SROC"_s).AsString(),
                            QString(),
                            students.FieldByName(u"SIDENT"_s).AsString()};
        f->setBookmarkLines(before + QStringList{BookmarkLine(true, row, QString())});
        // The old line count is the index of the line just appended: with two bookmarks before, at
        // 0 and 1, the new one is at 2.
        f->setSelectedBookmark(static_cast<int>(before.size()));
    }
    f->setSurnameText(u"Nov"_s);
    shoot(*f);
    f->setSurnameText(QString());
    // Takes the sample bookmark out again, since the window lives on after the picture.
    f->setBookmarkLines(before);
    if (!wasVisible)
        f->hide();
    f->NapojNaData(nullptr);
}

// The window list over the record-jump window and the notepad, the notepad's line selected.
void shootOkna(const TShotWindow::Shoot& shoot)
{
    TFOkna* list = FOkna();
    TFSkok* skok = FSkok();
    TFNotysek* notes = FNotysek();
    if (!list || !skok || !notes)
        return;
    // Both states are read before either window is shown; afterwards they would always be true.
    const bool skokShown = skok->isVisible();
    const bool notesShown = notes->isVisible();
    skok->show();
    notes->show();
    list->Ukaz(notes);
    shoot(*list);
    // The list is hidden whatever its earlier state, unlike the two windows below, which go back
    // to the state they had.
    list->hide();
    if (!notesShown)
        notes->hide();
    if (!skokShown)
        skok->hide();
}

// The code-replacement window with the references of a room code counted, and with the merge
// script's panel an opener may offer.
void shootKodKod(const TShotWindow::Shoot& shoot, bool script)
{
    TFKodKod w;
    // A reference into the window's own routines, so the lists set here are the ones
    // showReferences() works from; they are filled before that call.
    TKodKod& k = w.routines();
    k.ReplaceListName = u"RN_MISTNOST"_s;
    // Two lines carry a count, 42 and 7, and the third is left without one, so the picture shows
    // both forms.
    k.LBAno = {WithCount(ReferenceDisplayLine(u"ROZVRH"_s, u"MISTNOST"_s), 42, false),
               WithCount(ReferenceDisplayLine(u"ZKTERMIN"_s, u"ZTMISTNOST"_s), 7, false),
               ReferenceDisplayLine(u"AKCE_TERMIN"_s, u"MISTNOST"_s)};
    k.LBNe = {WithCount(ReferenceDisplayLine(u"RN_GL"_s, u"MISTNOST"_s), 3, false)};
    w.showReferences();
    w.EStary->setText(u"A101"_s);
    w.E_Stary->setText(u"Posluchárna A101"_s);
    w.ENovy->setText(u"A102"_s);
    w.E_Novy->setText(u"Posluchárna A102"_s);
    w.setUsageText(u"Počty pro: A101  Posluchárna A101"_s);
    // Only the FKodKod_skript picture comes through here; FKodKod leaves the panel unoffered and
    // the fields below untouched.
    if (script) {
        w.OfferMergeScript();
        w.setActionIndex(4);
        w.eDSlouceni->setText(u"01.09.2025"_s);
        w.eAkr->setText(u"2025"_s);
        w.rgSemZimni->setChecked(true);
    }
    w.show();
    shoot(w);
}

}  // namespace

std::vector<TShotWindow> ShotWindows(TFMainLumo& mainWindow)
{
    std::vector<TShotWindow> windows;
    // The main window is captured by reference, so the returned list must not be rendered after
    // that window is destroyed.
    windows.push_back({u"FMainLumo"_s, [&mainWindow](const TShotWindow::Shoot& shoot) {
                           showKept(mainWindow, shoot);
                       }});
    windows.push_back({u"FLogin"_s, [](const TShotWindow::Shoot& shoot) {
                           TFLogin& f = FLogin();
                           // Emptied first, so that nothing typed into the kept window gets into
                           // the picture.
                           f.setPasswordText({});
                           f.setLoginPhase(true);
                           showKept(f, shoot);
                       }});
    windows.push_back({u"FLogin_role"_s, [](const TShotWindow::Shoot& shoot) {
                           TFLogin& f = FLogin();
                           f.setPasswordText({});
                           f.setRoleLines({u"LuMo - kontrolní server"_s, u"Studijní referentka"_s});
                           f.setRoleIndex(0);
                           f.setLoginPhase(false);
                           showKept(f, shoot);
                           // Back to the login phase, the one the kept window is left in by the
                           // entry before as well.
                           f.setLoginPhase(true);
                       }});
    windows.push_back({u"Zprava"_s, [](const TShotWindow::Shoot& shoot) {
                           TZprava& z = Zprava();
                           z.prepareMessage(u"Kontrola žádosti byla dokončena."_s, false, false);
                           showKept(z, shoot);
                           // The three Zprava entries use one kept window, so each resets it
                           // before the next prepares its own text.
                           z.reset();
                       }});
    windows.push_back({u"Zprava_dotaz"_s, [](const TShotWindow::Shoot& shoot) {
                           TZprava& z = Zprava();
                           z.prepareQuestion(u"Skutečně si přejete odstranit uložené definice "
                                             u"sloupců tabulky?"_s,
                                             false);
                           showKept(z, shoot);
                           z.reset();
                       }});
    windows.push_back({u"Zprava_memo"_s, [](const TShotWindow::Shoot& shoot) {
                           TZprava& z = Zprava();
                           QStringList lines;
                           for (int i = 1; i <= 12; ++i)
                               lines << u"%1. řádek dlouhé zprávy o kontrole studia"_s.arg(i);
                           // Twelve numbered lines joined by eleven line breaks; this is the only
                           // entry that passes true as the last argument.
                           z.prepareMessage(lines.join(u"\r\n"_s), false, true);
                           showKept(z, shoot);
                           z.reset();
                       }});
    windows.push_back(pictureMessage(u"ZpravaObr_dotaz"_s, u"Pokračovat v kontrole"_s, pkQuestion));
    windows.push_back(pictureMessage(u"ZpravaObr_varovani"_s,
                                     u"Žádost čeká na zpracování déle než den."_s, pkWarning));
    windows.push_back(
        pictureMessage(u"ZpravaObr_informace"_s, u"Parametry fakult byly obnoveny."_s, pkInfo));
    windows.push_back(
        pictureMessage(u"ZpravaObr_chyba"_s, u"Chyba UlozRoleData: spojení ztraceno"_s, pkError));
    windows.push_back(pictureMessage(u"ZpravaObr_ok"_s, u"Hotovo."_s, pkOk));
    // the list window as a pick list and as a report, filled the way ShowListChoice fills it
    for (const bool report : {false, true}) {
        // The flag is captured by value because the closure runs after the loop has ended. False
        // gives FVyberUR, true gives FVyberUR_report.
        windows.push_back({report ? u"FVyberUR_report"_s : u"FVyberUR"_s,
                           [report](const TShotWindow::Shoot& shoot) {
                               TFVyberUR w;
                               const QStringList lines{u"M101 Malá skupina předmětů A"_s,
                                                       u"M102 Malá skupina předmětů B"_s,
                                                       u"M103 Malá skupina předmětů C"_s};
                               w.setCaption(report ? u"Výsledek kontroly"_s
                                                   : u"Výběr ze seznamu"_s);
                               w.setSize(480, 260);
                               w.setPrintVisible(true);
                               w.setReportMode(report);
                               if (report) {
                                   w.setMemoLines(lines);
                               } else {
                                   w.setListLines(lines);
                                   w.setSelectedIndex(0);
                               }
                               // OK is enabled for the pick list, where a line is selected, and
                               // disabled for the report.
                               w.setOkEnabled(!report);
                               showKept(w, shoot);
                           }});
    }
    // the code-list picker over the study states, the expired state shown and "S" the chosen code
    windows.push_back({u"FNum"_s, [](const TShotWindow::Shoot& shoot) {
                           TFNum& f = CreateFNum();
                           TOpenPickerArgs args;
                           args.list = u"STAV"_s;
                           args.code = u"S"_s;
                           f.setCaption(QString::fromUtf16(kPickerCaption) + u' '
                                        + CodeListCaption(args.list));
                           // The same args go to PreparePicker and FinishPicker, which bracket the
                           // picture: the filter is applied after the first and the window is
                           // hidden before the second.
                           f.controller().PreparePicker(args);
                           f.ChBNeplatne->setChecked(true);
                           f.controller().FilterPicker(true, args.code);
                           showKept(f, shoot);
                           f.controller().FinishPicker(args, false);
                       }});
    // the fee-type restriction editor over the demo's restrictions of "DELSI": as the demo role sees
    // them (it holds no code-list right), and a row being edited by a role that holds it
    for (const bool editing : {false, true}) {
        windows.push_back(
            {editing ? u"FPopTypOmez_oprava"_s : u"FPopTypOmez"_s,
             [editing](const TShotWindow::Shoot& shoot) {
                 TFPopTypOmez w;
                 TPrava rights = UserRights;
                 // Changes a local copy, so UserRights stays as it is. With editing false the
                 // role's own right is kept; with editing true the right is granted whatever the
                 // role holds.
                 rights.akNum = rights.akNum || editing;
                 // When Prepare refuses, no picture is taken and the entry is reported as failed.
                 if (!w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, rights))
                     return;
                 // shown before the edit starts, as a user sees the rows first
                 w.show();
                 // Lets the pending show and paint events run before the click below starts the
                 // edit.
                 QApplication::processEvents();
                 if (editing)
                     w.controller().BOpravitClick();
                 shoot(w);
                 // The window leaves scope without close() being called, so the controller's
                 // closing step is called by hand, after the picture.
                 w.controller().Closing();
             }});
    }
    // the navigation windows of the library, as the program keeps them
    windows.push_back({u"FSkok"_s, shootSkok});
    windows.push_back({u"FNotysek"_s, [](const TShotWindow::Shoot& shoot) {
                           if (TFNotysek* f = FNotysek())
                               showKept(*f, shoot);
                       }});
    windows.push_back({u"FOkna"_s, shootOkna});
    windows.push_back(
        {u"FKodKod"_s, [](const TShotWindow::Shoot& shoot) { shootKodKod(shoot, false); }});
    windows.push_back(
        {u"FKodKod_skript"_s, [](const TShotWindow::Shoot& shoot) { shootKodKod(shoot, true); }});
    return windows;
}

bool SaveWindowShot(QWidget& window, const QString& file)
{
    // Applies the style before the window is laid out, since fonts and margins from it affect the
    // sizes.
    window.ensurePolished();
    // let the window lay itself out and draw as it would on the screen
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QPixmap picture = window.grab();
    // An empty picture counts as a failure and no file is attempted for it.
    return !picture.isNull() && picture.save(file, "PNG");
}

QStringList RenderWindowShots(TFMainLumo& mainWindow, const QString& folder, QStringList* failed)
{
    QStringList written;
    // mkpath also succeeds when the folder already exists. On failure the folder itself is named
    // in failed, no window is rendered, and the returned list is empty.
    if (!QDir().mkpath(folder)) {
        if (failed)
            *failed << folder;
        return written;
    }
    const QDir dir(folder);
    for (const TShotWindow& w : ShotWindows(mainWindow)) {
        // The entry's name is the file name, FSkok giving FSkok.png, so names must differ or a
        // later picture overwrites an earlier one.
        const QString file = dir.filePath(w.name + u".png"_s);
        // Stays false when render returns without calling the callback, so a window that could not
        // be prepared and a file that could not be written are reported alike.
        bool saved = false;
        // Capturing by reference works because render calls the callback before it returns; the
        // window may be gone after that, so it is not kept.
        w.render([&](QWidget& window) { saved = SaveWindowShot(window, file); });
        if (saved)
            written << file;
        else if (failed)
            *failed << w.name;
    }
    return written;
}

}  // namespace lumo
