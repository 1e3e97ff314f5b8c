#include "worker/shots/_Shots.h"

#include "forms/feetypes/_PopTypOmez_form.h"
#include "foundation/listwin/_VyberUR_form.h"
#include "foundation/messages/_Zprava.h"
#include "foundation/messages/_ZpravaObr.h"
#include "foundation/params/_params.h"
#include "foundation/signin/_Prava.h"
#include "foundation/signin/_login_form.h"
#include "worker/window/_Lumo.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumo {

namespace {

// A window that the program keeps for the run: shown for the picture, then hidden again.
void showKept(QWidget& window, const TShotWindow::Shoot& shoot)
{
    const bool wasVisible = window.isVisible();
    window.show();
    shoot(window);
    if (!wasVisible)
        window.hide();
}

TShotWindow pictureMessage(const QString& name, const QString& text, int kind)
{
    return {name, [text, kind](const TShotWindow::Shoot& shoot) {
                TZpravaObr w;
                w.prepare(text, kind);
                w.show();
                shoot(w);
            }};
}

}  // namespace

std::vector<TShotWindow> ShotWindows(TFMainLumo& mainWindow)
{
    std::vector<TShotWindow> windows;
    windows.push_back({u"FMainLumo"_s, [&mainWindow](const TShotWindow::Shoot& shoot) {
                           showKept(mainWindow, shoot);
                       }});
    windows.push_back({u"FLogin"_s, [](const TShotWindow::Shoot& shoot) {
                           TFLogin& f = FLogin();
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
                           f.setLoginPhase(true);
                       }});
    windows.push_back({u"Zprava"_s, [](const TShotWindow::Shoot& shoot) {
                           TZprava& z = Zprava();
                           z.prepareMessage(u"Kontrola žádosti byla dokončena."_s, false, false);
                           showKept(z, shoot);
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
                               w.setOkEnabled(!report);
                               showKept(w, shoot);
                           }});
    }
    // the fee-type restriction editor over the demo's restrictions of "DELSI": as the demo role sees
    // them (it holds no code-list right), and a row being edited by a role that holds it
    for (const bool editing : {false, true}) {
        windows.push_back(
            {editing ? u"FPopTypOmez_oprava"_s : u"FPopTypOmez"_s,
             [editing](const TShotWindow::Shoot& shoot) {
                 TFPopTypOmez w;
                 TPrava rights = UserRights;
                 rights.akNum = rights.akNum || editing;
                 if (!w.controller().Prepare(u"DELSI"_s, CurrentFaculty, InstallationCode, rights))
                     return;
                 // shown before the edit starts, as a user sees the rows first
                 w.show();
                 QApplication::processEvents();
                 if (editing)
                     w.controller().BOpravitClick();
                 shoot(w);
                 w.controller().Closing();
             }});
    }
    return windows;
}

bool SaveWindowShot(QWidget& window, const QString& file)
{
    window.ensurePolished();
    // let the window lay itself out and draw as it would on the screen
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QPixmap picture = window.grab();
    return !picture.isNull() && picture.save(file, "PNG");
}

QStringList RenderWindowShots(TFMainLumo& mainWindow, const QString& folder, QStringList* failed)
{
    QStringList written;
    if (!QDir().mkpath(folder)) {
        if (failed)
            *failed << folder;
        return written;
    }
    const QDir dir(folder);
    for (const TShotWindow& w : ShotWindows(mainWindow)) {
        const QString file = dir.filePath(w.name + u".png"_s);
        bool saved = false;
        w.render([&](QWidget& window) { saved = SaveWindowShot(window, file); });
        if (saved)
            written << file;
        else if (failed)
            *failed << w.name;
    }
    return written;
}

}  // namespace lumo
