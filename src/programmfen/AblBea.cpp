// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the program window: step edits as undo steps, and the
// file commands (new, open, examples, save).
#include "programmfen/frmAblPro.h"

#include "programm/AblDat.h"
#include "programm/AblLau.h"
#include "programmfen/AblPla.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "shared/SicSpe.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QStandardPaths>
#include <QTableWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUndoStack>

namespace {

// One undo step: the whole program before and after (programs are small).
class AblBef final : public QUndoCommand {
public:
    // The undo step owns both snapshots: they come in by value and are moved into place, so later
    // edits of the window's program can't reach them. The window itself is just pointed to and has
    // to outlive the undo stack's steps.
    AblBef(frmAblPro* f, AblPro alt, AblPro neu, const QString& was)
        : QUndoCommand(was), f_(f), alt_(std::move(alt)), neu_(std::move(neu))
    {
    }
    // QUndoStack::push calls redo at once, so this is also how an edit first takes effect.
    // programmSetzen pushes nothing itself, which keeps undo and redo from adding new steps.
    void redo() override { f_->programmSetzen(neu_); }
    void undo() override { f_->programmSetzen(alt_); }

private:
    frmAblPro* f_;
    AblPro alt_, neu_;
};

}  // namespace

// An empty result means the user cancelled. The save commands still change the name after the
// choice (upper case, added ending), so a question asked inside the dialog could concern a
// different file from the one written.
QString frmAblPro::StdWah(QWidget* eltern, const QString& titel, const QString& start, const QString& filter, bool speichern)
{
    // The overwrite question is the program's own.
    return speichern ? QFileDialog::getSaveFileName(eltern, titel, start, filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite)
                     : QFileDialog::getOpenFileName(eltern, titel, start, filter);
}

const QString frmAblPro::Filter = QStringLiteral("Ablaufprogramme (*.ABL *.abl);;Alle Dateien (*)");

// Edits go through here as a changed copy of pro_. The push runs redo, so on return pro_, the
// table and the chart already show neu, and callers may select rows that did not exist before.
void frmAblPro::aendern(const AblPro& neu, const QString& was)
{
    // An edit that changes nothing must not push: it would leave an undo step without effect and
    // mark the program as changed.
    if (neu == pro_)
        return;
    undo_->push(new AblBef(this, pro_, neu, was));
}

void frmAblPro::SchEin()
{
    if (lau_.aktiv() || int(pro_.schritte.size()) >= AblSchMax)
        return;
    AblPro neu = pro_;
    // With no current row the new step goes to the end; otherwise it takes the place of the
    // current one. With row 2 selected it becomes step 3 and the old step 3 becomes step 4.
    const int i = akt() < 0 ? int(neu.schritte.size()) : akt();
    AblSchEin(neu, i, NeuSch());
    aendern(neu, QStringLiteral("Schritt einfügen"));
    // Row i exists by now, as aendern has rebuilt the table before returning.
    tabSch->setCurrentCell(i, SpAus);
}

AblSch frmAblPro::NeuSch() const
{
    // As a new step of version 1 reads: after 1 s on to the next.
    AblSch s;
    // A version 1 step is complete with its defaults. A step chain leaves a step through its tra
    // list, so the new step gets one way out here.
    if (pro_.version == 2) {
        AblTra t;
        // The condition is held twice, as a token with 1000 ms and as the text "T >= 1 s"; change
        // both together. With nach set and a single token, the chart builds its label from the
        // token's value, not from the text.
        t.bed = AblFor{{{AblTok::SchZeit, 0, 0, 0, 0, AblVgl::Ge, 1000}}, QStringLiteral("T >= 1 s")};
        t.nach = true;
        s.tra = {t};
    }
    return s;
}

void frmAblPro::SchAnh()
{
    if (lau_.aktiv() || int(pro_.schritte.size()) >= AblSchMax)
        return;
    AblPro neu = pro_;
    // Unlike SchEin this ignores the current row: an index equal to the step count inserts behind
    // the last step.
    const int i = int(neu.schritte.size());
    AblSchEin(neu, i, NeuSch());
    aendern(neu, QStringLiteral("Schritt anhängen"));
    tabSch->setCurrentCell(i, SpAus);
}

void frmAblPro::SchLoe()
{
    const int i = akt();
    if (lau_.aktiv() || i < 0)
        return;
    AblPro neu = pro_;
    AblSchEnt(neu, i);
    // Indices count from 0, the step numbers the user sees from 1, hence i + 1 in the undo texts.
    aendern(neu, QStringLiteral("Schritt %1 löschen").arg(i + 1));
}

void frmAblPro::SchDup()
{
    const int i = akt();
    if (lau_.aktiv() || i < 0 || int(pro_.schritte.size()) >= AblSchMax)
        return;
    AblPro neu = pro_;
    AblSch kopie = neu.schritte[size_t(i)];
    kopie.vor.clear();
    // The copy goes directly behind its original, and the selection follows it in the same column,
    // so repeated calls build a run of copies.
    AblSchEin(neu, i + 1, kopie);
    aendern(neu, QStringLiteral("Schritt %1 duplizieren").arg(i + 1));
    tabSch->setCurrentCell(i + 1, tabSch->currentColumn());
}

void frmAblPro::SchHoc()
{
    const int i = akt();
    if (lau_.aktiv() || i < 1)
        return;
    AblPro neu = pro_;
    // AblSchTau takes the upper row of the pair it swaps. Moving step 4 up (i = 3) and moving step
    // 3 down (i = 2) both call it with 2. The check for i < 1 above keeps the index from going
    // negative.
    AblSchTau(neu, i - 1);
    aendern(neu, QStringLiteral("Schritt %1 nach oben").arg(i + 1));
    tabSch->setCurrentCell(i - 1, tabSch->currentColumn());
}

void frmAblPro::SchRun()
{
    const int i = akt();
    // The last step has no partner below, so i + 1 has to stay inside the list.
    if (lau_.aktiv() || i < 0 || i + 1 >= int(pro_.schritte.size()))
        return;
    AblPro neu = pro_;
    AblSchTau(neu, i);
    aendern(neu, QStringLiteral("Schritt %1 nach unten").arg(i + 1));
    tabSch->setCurrentCell(i + 1, tabSch->currentColumn());
}

void frmAblPro::pfadSet(const QString& pfad)
{
    pfad_ = pfad;
    QFile f(pfad);
    // At most one byte more than AblDatMax is read, and Speichern reads with the same cap, so an
    // unchanged file gives the same hash. If the file can't be opened, the hash of no bytes is
    // kept, which is not the same as an empty datHas_: Speichern still compares against it.
    DatMer(f.open(QIODevice::ReadOnly) ? f.read(AblDatMax + 1) : QByteArray());
    FreAkt();
}

void frmAblPro::DatMer(const QByteArray& inhalt)
{
    datHas_ = QCryptographicHash::hash(inhalt, QCryptographicHash::Sha256);
}

void frmAblPro::Bereit()
{
    // The runner holds what the window shows, so a remote start runs it.
    if (lau_.aktiv())
        return;
    if (!(lau_.programm() == pro_)) {
        // The breakpoints belong to the step numbers, not to a version of the program.
        const std::set<int> halt = lau_.haltePunkte();
        // The breakpoints are copied out before programmSet replaces the program and put back one
        // by one afterwards. During a run nothing is handed over, so the runner keeps the program
        // it is working on.
        lau_.programmSet(pro_);
        for (int h : halt)
            lau_.haltSet(h, true);
    }
}

// True means the caller may go on. An unchanged program needs no question, and any answer other
// than yes counts as a refusal.
bool frmAblPro::Verwerfen()
{
    if (!geaendert())
        return true;
    return umg_.Melden(this, QStringLiteral("Das Ablaufprogramm wurde geändert. Die Änderungen verwerfen?"),
                       MelStiJaNein | MelStiZweit, QStringLiteral("Nachfrage"))
           == MelAntJa;
}

void frmAblPro::Neu()
{
    if (lau_.aktiv() || !Verwerfen())
        return;
    pfad_.clear();
    datHas_.clear();
    // The program is set directly, not through aendern, because starting anew is no edit. The
    // stack is cleared afterwards: its steps hold snapshots of the former program, and an undo
    // would bring that back under no file name. Clearing also returns the stack to its clean
    // state.
    programmSetzen(AblPro{});
    undo_->clear();
    FreAkt();
}

void frmAblPro::Oeffnen()
{
    if (lau_.aktiv() || !Verwerfen())
        return;
    // The dialog starts in the folder of the open file, else in the program folder if that is
    // writable, else in the user's documents.
    QString start = pfad_.isEmpty() ? QString() : QFileInfo(pfad_).absolutePath();
    if (start.isEmpty())
        start = QFileInfo(umg_.proVer).isWritable() ? umg_.proVer
                                                    : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString p = dateiWahl(this, QStringLiteral("Ablaufprogramm öffnen"), start, Filter, false);
    if (!p.isEmpty())
        Laden(p);
}

// Asks nothing about unsaved changes; Oeffnen and BeispielLaden do that first. The file is read
// completely before anything is touched, so on an error the old program, path and undo steps
// remain.
bool frmAblPro::Laden(const QString& pfad)
{
    QString fehler;
    const std::optional<AblPro> p = AblDatLes(pfad, &fehler, lau_.namen());
    if (!p) {
        Melden(fehler);
        return false;
    }
    pfadSet(QFileInfo(pfad).absoluteFilePath());
    programmSetzen(*p);
    undo_->clear();
    tabSch->setCurrentCell(0, SpNr);
    // programmSetzen has already led to FreAkt through TabAuf, but before the undo stack was
    // cleared, so the state is brought up to date once more.
    FreAkt();
    return true;
}

bool frmAblPro::BeispielLaden(const QString& pfad)
{
    if (lau_.aktiv() || !Verwerfen())
        return false;
    if (!Laden(pfad))
        return false;
    // The installed examples stay as shipped: saving asks for a name.
    pfad_.clear();
    // Laden has just set path and hash, so both are cleared after it, not before. With an empty
    // path Speichern turns into SpeichernUnter.
    datHas_.clear();
    FreAkt();
    return true;
}

bool frmAblPro::Schreiben(const QString& pfad)
{
    if (const QStringList f = AblProPru(pro_); !f.isEmpty()) {
        // A file that could not be read again would lose the work.
        Melden(QStringLiteral("Das Programm wurde nicht gespeichert:\n\n") + f.join(u'\n'));
        return false;
    }
    const QByteArray inhalt = AblProTex(pro_);
    const SpeErg erg = SicSpe(pfad, inhalt);
    if (!erg) {
        Melden(SpeMel(pfad, erg));
        return false;
    }
    // Path, hash and clean mark change only after a successful write, so a failed one leaves the
    // program marked as changed. The hash comes from the bytes handed to the writer, not from
    // reading the file back, so a change made by others right after the write is still noticed.
    pfad_ = pfad;
    DatMer(inhalt);
    undo_->setClean();
    FreAkt();
    return true;
}

bool frmAblPro::Speichern()
{
    if (pfad_.isEmpty())
        return SpeichernUnter();
    // Someone else may have changed the file meanwhile (another editor, a
    // second window): their work is not overwritten without asking.
    if (QFile f(pfad_); !datHas_.isEmpty() && f.open(QIODevice::ReadOnly)) {
        // Reached only if the file can be opened. One that has been deleted meanwhile is written
        // anew without a question.
        const QByteArray jetzt = QCryptographicHash::hash(f.read(AblDatMax + 1), QCryptographicHash::Sha256);
        if (jetzt != datHas_
            && umg_.Melden(this,
                           QStringLiteral("„%1“ wurde seit dem Öffnen außerhalb dieses Fensters geändert. Die Datei "
                                          "trotzdem überschreiben?")
                               .arg(QFileInfo(pfad_).fileName()),
                           MelStiJaNein | MelStiZweit, QStringLiteral("Nachfrage"))
                   != MelAntJa)
            return false;
    }
    return Schreiben(pfad_);
}

bool frmAblPro::SpeichernUnter()
{
    QString start = pfad_;
    if (start.isEmpty()) {
        const QString ordner = QFileInfo(umg_.proVer).isWritable()
                                   ? umg_.proVer
                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        start = QDir(ordner).filePath(QStringLiteral("PROGRAMM.ABL"));
    }
    QString p = dateiWahl(this, QStringLiteral("Ablaufprogramm speichern unter"), start, Filter, true);
    if (p.isEmpty())
        return false;
    // File names in upper case, as the file manager writes them; a name
    // without an ending gets ".ABL".
    QFileInfo fi(p);
    // Only the file name is raised, the folder stays as chosen: "plan" becomes "PLAN.ABL" and
    // "test.abl" becomes "TEST.ABL". The check for an existing file has to follow, as it must look
    // at the final name.
    QString name = fi.fileName().toUpper();
    if (fi.suffix().isEmpty())
        name += QStringLiteral(".ABL");
    p = QDir(fi.absolutePath()).filePath(name);
    if (QFileInfo::exists(p)
        && umg_.Melden(this, QStringLiteral("Vorhandene Datei überschreiben?"), MelStiJaNein,
                       QStringLiteral("Nachfrage"))
               != MelAntJa)
        return false;
    return Schreiben(p);
}

void frmAblPro::PlaExp(bool pdf)
{
    // The chart is offered beside its program: for PROGRAMM.ABL the name PROGRAMM with .pdf or
    // .svg. Without a path it goes to the documents folder as ABLAUFPLAN.
    QString start = pfad_.isEmpty() ? QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                          .filePath(QStringLiteral("ABLAUFPLAN"))
                                    : QFileInfo(pfad_).absolutePath() + u'/' + QFileInfo(pfad_).completeBaseName();
    start += pdf ? QStringLiteral(".pdf") : QStringLiteral(".svg");
    QString p = dateiWahl(this, pdf ? QStringLiteral("Ablaufplan als PDF") : QStringLiteral("Ablaufplan als SVG"), start,
                          pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("SVG-Bilder (*.svg)"), true);
    if (p.isEmpty())
        return;
    // The ending is added before the check for an existing file, so the question concerns the name
    // really written.
    if (QFileInfo(p).suffix().isEmpty())
        p += pdf ? QStringLiteral(".pdf") : QStringLiteral(".svg");
    if (QFileInfo::exists(p)
        && umg_.Melden(this, QStringLiteral("Vorhandene Datei überschreiben?"), MelStiJaNein | MelStiZweit,
                       QStringLiteral("Nachfrage"))
               != MelAntJa)
        return;
    QString fehler;
    if (!(pdf ? plaAbl->pdfSchreiben(p, &fehler) : plaAbl->svgSchreiben(p, &fehler)))
        Melden(fehler);
}

void frmAblPro::PlaDru()
{
    QPrinter dru(QPrinter::HighResolution);
    dru.setDocName(QStringLiteral("Ablaufplan"));
    QPrintDialog dlg(&dru, this);
    dlg.setWindowTitle(QStringLiteral("Ablaufplan drucken"));
    if (dlg.exec() != QDialog::Accepted)
        return;
    QPainter m(&dru);
    const QRect seite = m.viewport();
    const QSize gro = plaAbl->sizeHint();
    // The smaller ratio fits both directions. A chart of 340 x 456 on a page of 3400 x 5472 gives
    // 10 and 12, so 10 is used. Unlike in pdfSchreiben there is no upper limit, since at printer
    // resolution the chart has to grow to be readable.
    const double f = std::min(double(seite.width()) / gro.width(), double(seite.height()) / gro.height());
    m.scale(f, f);
    plaAbl->malen(m);
}
