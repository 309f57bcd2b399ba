// SPDX-License-Identifier: GPL-3.0-or-later
// The file manager with a temporary directory as the program's directory.
#include "settings/DatFor.h"
#include "settings/DatZug.h"
#include "settings/VerLis.h"
#include "settings/frmDatMan.h"
#include "shared/ProUmg.h"
#include "support/TesMelPra.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString EinMel = QStringLiteral("Bitte Eingabe kontrollieren");

struct Pruef {
    QTemporaryDir tmp;
    TesMelPra mel;
    ProUmg umg{mel};

    Pruef()
    {
        umg.proVer = tmp.path();
        umg.var.AdrParSch = QStringLiteral("0378");
    }
    QPointer<frmDatMan> oeffnen(QWidget* kan = nullptr)
    {
        return qobject_cast<frmDatMan*>(umg.reg.oeffnen(
            QStringLiteral("frmDatMan"), [&] { return new frmDatMan(umg, kan); }));
    }
    QString pfa(const QString& nam) const { return PfaVer(tmp.path(), nam); }
    // False when the file could not be written; the caller checks.
    bool schreiben(const QString& nam, const QByteArray& byt) const
    {
        QFile f(pfa(nam));
        return f.open(QIODevice::WriteOnly) && f.write(byt) == byt.size();
    }
    QByteArray lesen(const QString& nam) const
    {
        QFile f(pfa(nam));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
    QStringList eintraege() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void proEin(const QString& te = QStringLiteral("6000"))
    {
        umg.var.DatArt = 2;
        umg.var.ProEinTex = ProEinTexBau("0378", "1", "0", te, "250");
    }
    QByteArray proEinDat() const { return DatByt(umg.var.ProEinTex).value(); }
};

bool Zu(QPointer<frmDatMan>& d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return d.isNull();
}

void Waehlen(frmDatMan* d, const QString& nam)
{
    const QList<QListWidgetItem*> ein = d->filDat->findItems(nam, Qt::MatchExactly);
    QVERIFY2(!ein.isEmpty(), qPrintable(nam));
    d->filDat->setCurrentItem(ein.first());
}

QStringList Liste(const QListWidget* l)
{
    QStringList s;
    for (int k = 0; k < l->count(); ++k)
        s << l->item(k)->text();
    return s;
}

}  // namespace

class TstDatMan : public QObject {
    Q_OBJECT
private slots:
    void laden()
    {
        Pruef p;
        QVERIFY(p.schreiben("b.ini", "x"));
        QVERIFY(p.schreiben("A.INI", "x"));
        QVERIFY(p.schreiben("c.txt", "x"));
        QWidget kan;
        kan.move(140, 90);
        kan.show();
        QPointer<frmDatMan> d = p.oeffnen(&kan);
        QCOMPARE(d->windowTitle(), QStringLiteral("Dateimanager"));
        QCOMPARE(d->pos(), kan.pos());
        QCOMPARE(d->dirVerZei->pfad(), p.tmp.path());
        QCOMPARE(Liste(d->filDat), (QStringList{"A.INI", "b.ini"}));
        QVERIFY(d->filDat->selectedItems().isEmpty());
        QCOMPARE(p.umg.var.DatPfa, p.tmp.path() + "/");
        QCOMPARE(d->lblPfaAng->text(), PfaKur(p.tmp.path() + "/"));
        QCOMPARE(d->txtDatNam->text(), QString());
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->cmdDatLad));
        QVERIFY(p.mel.gezeigt.isEmpty());
    }

    void startVerzeichnis()
    {
        QTemporaryDir tmp;
        QCOMPARE(StaVer(tmp.path()), tmp.path());
        const QString sonst = StaVer(tmp.path() + "/gibt-es-nicht");
        QVERIFY(sonst != tmp.path());
        QVERIFY(QFileInfo(sonst).isDir());
        QCOMPARE(StaVer(QString()), sonst);
    }

    void aufbau_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twi");
        QTest::addColumn<QString>("tex");
        QTest::newRow("Label1_0") << "Label1_0" << QRect(120, 0, 975, 255) << "Laufwerk";
        QTest::newRow("Label1_1") << "Label1_1" << QRect(2760, 0, 1215, 255) << "Pfadangabe";
        QTest::newRow("Label1_2") << "Label1_2" << QRect(120, 720, 1215, 255) << "Verzeichnis";
        QTest::newRow("Label1_3") << "Label1_3" << QRect(2760, 720, 1455, 255) << "Dateien (*.ini)";
        QTest::newRow("Label1_4") << "Label1_4" << QRect(2760, 2130, 2775, 255)
                                  << "Bitte Dateinamen eingeben";
        QTest::newRow("drvLauWer") << "drvLauWer" << QRect(120, 260, 2535, 345) << "";
        QTest::newRow("dirVerZei") << "dirVerZei" << QRect(120, 980, 2535, 1815) << "";
        QTest::newRow("Label7") << "Label7" << QRect(2760, 260, 2790, 345) << "";
        QTest::newRow("lblPfaAng") << "lblPfaAng" << QRect(2860, 330, 2580, 225) << "";
        QTest::newRow("filDat") << "filDat" << QRect(2760, 980, 2775, 930) << "";
        QTest::newRow("txtDatNam") << "txtDatNam" << QRect(2760, 2400, 2775, 375) << "";
        QTest::newRow("cmdDatLös") << "cmdDatLös" << QRect(120, 2880, 1695, 375) << "Datei löschen";
        QTest::newRow("cmdDatLad") << "cmdDatLad" << QRect(2040, 2880, 1605, 375) << "Datei laden";
        QTest::newRow("cmdDatSpe") << "cmdDatSpe" << QRect(3840, 2880, 1695, 375) << "Datei speichern";
        QTest::newRow("cmdAbb") << "cmdAbb" << QRect(120, 3360, 5415, 495) << "Abbruch";
    }
    void aufbau()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twi);
        QFETCH(QString, tex);
        Pruef p;
        QPointer<frmDatMan> d = p.oeffnen();
        QCOMPARE(d->centralWidget()->size(), QSize(376, 266));
        QCOMPARE(d->centralWidget()->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
        auto* w = d->centralWidget()->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), QRect(qRound(twi.x() / 15.0), qRound(twi.y() / 15.0), qRound(twi.width() / 15.0),
                                       qRound(twi.height() / 15.0)));
        if (auto* l = qobject_cast<QLabel*>(w); l && name.startsWith("Label1")) {
            QCOMPARE(l->text(), tex);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QCOMPARE(l->font().pointSizeF(), 9.75);
            QVERIFY(l->font().bold());
        }
        if (auto* k = qobject_cast<QPushButton*>(w)) {
            QCOMPARE(k->text(), tex);
            QCOMPARE(k->font().pointSizeF(), name == "cmdAbb" ? 9.75 : 8.25);
        }
        if (name == "drvLauWer" || name == "dirVerZei" || name == "filDat")
            QCOMPARE(w->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
        QCOMPARE(d->menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
        QCOMPARE(d->xxx->objectName(), QStringLiteral("xxx"));
        QCOMPARE(d->Sch->text(), QStringLiteral("&Schließen"));
    }

    void speichernName_data()
    {
        QTest::addColumn<QString>("nam");
        QTest::addColumn<QString>("datei");  // empty: refused with the input message
        QTest::newRow("12 Zeichen") << "ABCDEFGH.INI" << "ABCDEFGH.INI";
        QTest::newRow("klein, großgeschrieben") << "neu.ini" << "NEU.INI";
        QTest::newRow("ohne Endung") << "WERTE" << "WERTE";
        QTest::newRow("Punkte erlaubt") << "A.B.C" << "A.B.C";
        QTest::newRow("13 Zeichen") << "ABCDEFGHI.INI" << "";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("kurz, nichts gewählt") << "AB" << "";
        const QString ung = QStringLiteral(" <>?*|,%&/()=\\{[]}'");  // 19 characters
        for (QChar c : ung)
            QTest::newRow(qPrintable(QStringLiteral("UngZei '%1'").arg(c))) << "AB" + QString(c) + "C.INI"
                                                                      << "";
    }
    void speichernName()
    {
        QFETCH(QString, nam);
        QFETCH(QString, datei);
        Pruef p;
        p.proEin();
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText(nam);
        d->cmdDatSpe->click();
        if (datei.isEmpty()) {
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QCOMPARE(p.mel.gezeigt[0].tex, EinMel);
            QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
            QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
            QVERIFY(!Zu(d));
            QVERIFY(p.eintraege().isEmpty());
        } else {
            QVERIFY(p.mel.gezeigt.isEmpty());
            QVERIFY(Zu(d));
            QCOMPARE(p.eintraege(), QStringList{datei});
            QCOMPARE(p.lesen(datei), p.proEinDat());
            QCOMPARE(p.umg.var.DatPfa, p.pfa(datei));
        }
    }

    // Load and delete test only the length of the name, not its characters.
    void ladenLoeschenOhneZeichenPruefung()
    {
        Pruef p;
        p.proEin();
        QVERIFY(p.schreiben("A B.INI", p.proEinDat()));
        QVERIFY(p.schreiben("A&B.INI", "x"));
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("A B.INI");
        d->cmdDatLad->click();
        QVERIFY(p.mel.gezeigt.isEmpty());
        QVERIFY(Zu(d));
        QCOMPARE(p.umg.var.EinGel, int16_t(1));
        QCOMPARE(p.umg.var.TimEinWer, QStringLiteral("6000"));

        d = p.oeffnen();
        p.mel.antworten = {MelAntJa};
        d->txtDatNam->setText("A&B.INI");
        d->cmdDatLös->click();
        QVERIFY(Zu(d));
        QCOMPARE(p.eintraege(), QStringList{"A B.INI"});
    }

    void kurzerNameNimmtAuswahl()
    {
        Pruef p;
        p.proEin();
        QVERIFY(p.schreiben("ERSTE.INI", "alt"));
        QVERIFY(p.schreiben("zweite.ini", "alt"));
        QPointer<frmDatMan> d = p.oeffnen();
        Waehlen(d, "ERSTE.INI");
        QCOMPARE(d->txtDatNam->text(), QStringLiteral("ERSTE.INI"));
        // Four or more typed characters win over the list...
        d->txtDatNam->setText("eigen");
        Waehlen(d, "zweite.ini");
        QCOMPARE(d->txtDatNam->text(), QStringLiteral("EIGEN"));
        QCOMPARE(d->lblPfaAng->text(), PfaKur(p.pfa("ZWEITE.INI")));
        // ...three or fewer give way to the selected entry at the next path step.
        d->txtDatNam->setText("EIG");
        p.mel.antworten = {MelAntNein};
        d->cmdDatSpe->click();
        QCOMPARE(d->txtDatNam->text(), QStringLiteral("ZWEITE.INI"));
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Vorhandene Datei überschreiben?"));
        QCOMPARE(p.lesen("zweite.ini"), QByteArray("alt"));
        QVERIFY(!Zu(d));
    }

    void ueberschreiben_data()
    {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<int>("antwort");
        QTest::newRow("Nein") << "ALT.INI" << int(MelAntNein);
        QTest::newRow("Ja") << "ALT.INI" << int(MelAntJa);
        QTest::newRow("Ja, alte Datei klein") << "alt.ini" << int(MelAntJa);
        QTest::newRow("Nein, alte Datei klein") << "alt.ini" << int(MelAntNein);
    }
    void ueberschreiben()
    {
        QFETCH(QString, alt);
        QFETCH(int, antwort);
        Pruef p;
        p.proEin();
        QVERIFY(p.schreiben(alt, "alt"));
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("ALT.INI");
        p.mel.antworten = {int16_t(antwort)};
        d->cmdDatSpe->click();
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Vorhandene Datei überschreiben?"));
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiJaNein);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Nachfrage"));
        QCOMPARE(p.eintraege(), QStringList{alt});  // never a second file beside it
        if (antwort == MelAntJa) {
            QCOMPARE(p.lesen(alt), p.proEinDat());
            QVERIFY(Zu(d));
        } else {
            QCOMPARE(p.lesen(alt), QByteArray("alt"));
            QVERIFY(!Zu(d));
        }
    }

    void speichernFehlgeschlagen_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("meldung");
        // Targets that are no regular file, links followed: named, refused,
        // left as they are.
        QTest::newRow("Ziel ist ein Verzeichnis") << "verzeichnis" << "ist ein Verzeichnis, keine gewöhnliche Datei";
        QTest::newRow("Ziel ist eine Pipe") << "pipe" << "ist eine benannte Pipe, keine gewöhnliche Datei";
        QTest::newRow("Verknüpfung auf eine Pipe") << "link" << "ist eine benannte Pipe, keine gewöhnliche Datei";
        // The system's reason after the text.
        QTest::newRow("Schreibfehler")
            << "voll" << "konnte nicht gespeichert werden. Eine vorhandene Datei bleibt unverändert.\r\n\r\nGrund: "
                             + QString::fromLocal8Bit(std::strerror(EFBIG));
        QTest::newRow("Zeichen außerhalb") << "zeichen" << "nicht gespeichert";
    }
    void speichernFehlgeschlagen()
    {
        QFETCH(QString, art);
        Pruef p;
        p.proEin();
        const QByteArray ziel = QFile::encodeName(p.tmp.filePath("ALT.INI"));
        if (art == "verzeichnis") {
            QVERIFY(QDir(p.tmp.path()).mkdir("ALT.INI"));
            QVERIFY(p.schreiben("ALT.INI/drin", "alt"));
        } else if (art == "pipe") {
            QCOMPARE(::mkfifo(ziel.constData(), 0600), 0);
        } else if (art == "link") {
            QCOMPARE(::mkfifo(QFile::encodeName(p.tmp.filePath("ROHR")).constData(), 0600), 0);
            QVERIFY(QFile::link(p.tmp.filePath("ROHR"), p.tmp.filePath("ALT.INI")));
        } else {
            QVERIFY(p.schreiben("ALT.INI", "alt"));
        }
        if (art == "zeichen")
            p.umg.var.ProEinTex = ProEinTexBau("→", "0", "0", "1", "1");
        const QStringList vorher = p.eintraege();
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("ALT.INI");
        p.mel.antworten = {MelAntJa};

        // A file size limit makes writing fail as a full disk would; the
        // tests run as root, so access rights cannot.
        rlimit alt{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &alt), 0);
        const auto sigAlt = std::signal(SIGXFSZ, SIG_IGN);
        if (art == "voll") {
            rlimit eng = alt;
            eng.rlim_cur = 100;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &eng), 0);
        }
        d->cmdDatSpe->click();
        setrlimit(RLIMIT_FSIZE, &alt);
        std::signal(SIGXFSZ, sigAlt);

        QVERIFY(!p.mel.gezeigt.isEmpty());
        const TesMel& m = p.mel.gezeigt.last();
        QFETCH(QString, meldung);
        QVERIFY2(m.tex.contains(meldung), qPrintable(m.tex));
        if (art != "zeichen")
            QVERIFY2(m.tex.contains(QString::fromLocal8Bit(ziel)), qPrintable(m.tex));
        QCOMPARE(m.sti, MelStiOk);
        QCOMPARE(m.tit, QStringLiteral("Hinweis"));
        QVERIFY(!Zu(d));
        QCOMPARE(p.eintraege(), vorher);  // no half-written file left behind
        if (art == "pipe" || art == "link") {
            const QFileInfo rohr(p.tmp.filePath(art == "pipe" ? "ALT.INI" : "ROHR"));
            QVERIFY(!rohr.isFile() && rohr.exists());  // still the pipe
            QCOMPARE(QFileInfo(p.tmp.filePath("ALT.INI")).isSymLink(), art == "link");
            QCOMPARE(p.mel.gezeigt.size(), 1);  // no overwrite question first
        } else {
            QCOMPARE(p.lesen(art == "verzeichnis" ? "ALT.INI/drin" : "ALT.INI"), QByteArray("alt"));
        }
    }

    void loeschen_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("nam");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("weg");
        QTest::newRow("Ja") << "WEG.INI" << "WEG.INI" << int(MelAntJa) << true;
        QTest::newRow("Nein") << "WEG.INI" << "WEG.INI" << int(MelAntNein) << false;
        QTest::newRow("Ja, andere Schreibweise") << "weg.ini" << "WEG.INI" << int(MelAntJa) << true;
        QTest::newRow("Ja, fehlt") << "WEG.INI" << "ANDERS.INI" << int(MelAntJa) << false;
    }
    void loeschen()
    {
        QFETCH(QString, datei);
        QFETCH(QString, nam);
        Pruef p;
        QVERIFY(p.schreiben(datei, "x"));
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText(nam);
        QFETCH(int, antwort);
        p.mel.antworten = {int16_t(antwort)};
        d->cmdDatLös->click();
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, "Datei " + nam + " löschen?");
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiJaNein);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Nachfrage"));
        QVERIFY(Zu(d));
        QFETCH(bool, weg);
        QCOMPARE(p.eintraege().isEmpty(), weg);
    }

    // What the name may reach and what kind of entry goes: only a plain
    // name in the folder shown, only a regular file (or a link in the folder).
    void loeschenZiel_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("meldung");  // empty: deleted without a note
        QTest::newRow("Verzeichnis") << "verzeichnis" << "ist ein Verzeichnis, keine gewöhnliche Datei. Es wurde nichts gelöscht.";
        QTest::newRow("Pipe") << "pipe" << "ist eine benannte Pipe, keine gewöhnliche Datei. Es wurde nichts gelöscht.";
        QTest::newRow("Socket") << "socket" << "ist ein Socket, keine gewöhnliche Datei";
        QTest::newRow("Verknüpfung auf ein Gerät") << "geraet" << "ist ein Gerät, keine gewöhnliche Datei";
        QTest::newRow("Verknüpfung auf eine Pipe") << "linkpipe" << "ist eine benannte Pipe";
        QTest::newRow("Verknüpfung auf eine Datei") << "linkdatei" << "";
        QTest::newRow("Datei außerhalb") << "aussen" << "Bitte Eingabe kontrollieren";
    }
    void loeschenZiel()
    {
        QFETCH(QString, art);
        QFETCH(QString, meldung);
        Pruef p;
        QVERIFY(QDir(p.tmp.path()).mkdir("ORDNER"));
        const QString ordner = p.tmp.filePath("ORDNER");
        QVERIFY(p.schreiben("AUSSEN.TXT", "bleibt"));
        QVERIFY(p.schreiben("ZIEL.TXT", "bleibt"));
        const QByteArray ziel = QFile::encodeName(ordner + "/WEG.INI");
        QString nam = "WEG.INI";
        if (art == "verzeichnis")
            QVERIFY(QDir(ordner).mkdir("WEG.INI"));
        else if (art == "pipe")
            QCOMPARE(::mkfifo(ziel.constData(), 0600), 0);
        else if (art == "socket") {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, ziel.constData(), sizeof a.sun_path - 1);
            QCOMPARE(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ::close(s);
        } else if (art == "geraet")
            QVERIFY(QFile::link("/dev/null", ordner + "/WEG.INI"));
        else if (art == "linkpipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(p.tmp.filePath("ROHR")).constData(), 0600), 0);
            QVERIFY(QFile::link(p.tmp.filePath("ROHR"), ordner + "/WEG.INI"));
        } else if (art == "linkdatei")
            QVERIFY(QFile::link(p.tmp.filePath("ZIEL.TXT"), ordner + "/WEG.INI"));
        else
            nam = "../AUSSEN.TXT";
        QPointer<frmDatMan> d = p.oeffnen();
        d->dirVerZei->pfadSet(ordner);
        d->txtDatNam->setText(nam);
        p.mel.antworten = {MelAntJa};
        d->cmdDatLös->click();

        QCOMPARE(p.lesen("AUSSEN.TXT"), QByteArray("bleibt"));
        QCOMPARE(p.lesen("ZIEL.TXT"), QByteArray("bleibt"));  // a link goes, not what it names
        QVERIFY(QFileInfo::exists("/dev/null"));
        if (meldung.isEmpty()) {
            QCOMPARE(p.mel.gezeigt.size(), 1);  // the question alone
            QVERIFY(!QFileInfo(ordner + "/WEG.INI").isSymLink());
            QVERIFY(Zu(d));
            return;
        }
        const TesMel& m = p.mel.gezeigt.last();
        QVERIFY2(m.tex.contains(meldung), qPrintable(m.tex));
        QCOMPARE(m.tit, QStringLiteral("Hinweis"));
        if (art == "aussen") {
            QCOMPARE(p.mel.gezeigt.size(), 1);  // refused before the question
            QVERIFY(!Zu(d));
            return;
        }
        QVERIFY2(m.tex.contains(QString::fromLocal8Bit(ziel)), qPrintable(m.tex));
        QVERIFY(QFileInfo(ordner + "/WEG.INI").exists() || QFileInfo(ordner + "/WEG.INI").isSymLink());
        QVERIFY(Zu(d));  // deleting always closes the dialog
    }

    void loeschenKurzerName()
    {
        Pruef p;
        QVERIFY(p.schreiben("ABC", "x"));
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("ABC");
        d->cmdDatLös->click();
        QVERIFY(p.mel.gezeigt.isEmpty());
        QVERIFY(!Zu(d));
        QCOMPARE(p.eintraege(), QStringList{"ABC"});
    }

    void ladenFehlgeschlagen_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("nam");
        QTest::addColumn<bool>("meldung");
        QTest::newRow("fehlt") << 2 << "FEHLT.INI" << false;
        QTest::newRow("Verzeichnis") << 2 << "DIR.INI" << false;
        QTest::newRow("kurz") << 2 << "ABC" << true;
        QTest::newRow("Kanäle, fehlt") << 1 << "FEHLT.INI" << false;
        QTest::newRow("Kanäle, kurz") << 1 << "A" << true;
    }
    void ladenFehlgeschlagen()
    {
        QFETCH(int, art);
        Pruef p;
        QVERIFY(QDir(p.tmp.path()).mkdir("DIR.INI"));
        p.proEin();
        p.umg.var.DatArt = int16_t(art);
        p.umg.var.KanBelTex = QStringLiteral("alt");
        ProVar vorher = p.umg.var;
        QPointer<frmDatMan> d = p.oeffnen();
        QFETCH(QString, nam);
        d->txtDatNam->setText(nam);
        d->cmdDatLad->click();
        QVERIFY(!Zu(d));
        QFETCH(bool, meldung);
        if (meldung) {
            QCOMPARE(p.mel.gezeigt.size(), 1);
            QCOMPARE(p.mel.gezeigt[0].tex, EinMel);
        } else {
            QVERIFY(p.mel.gezeigt.isEmpty());
        }
        const ProVar& v = p.umg.var;
        QCOMPARE(v.EinGel, int16_t(0));
        QCOMPARE((QStringList{v.AdrParSch, v.EinAutWer, v.AusAutWer, v.TimEinWer, v.TimAusWer, v.ProEinTex}),
                 (QStringList{vorher.AdrParSch, vorher.EinAutWer, vorher.AusAutWer, vorher.TimEinWer,
                              vorher.TimAusWer, vorher.ProEinTex}));
        // A channel assignment about to be read is no longer the old one.
        QCOMPARE(v.KanBelTex, art == 1 ? QString() : QStringLiteral("alt"));
    }

    void ladenOhneArt()
    {
        Pruef p;
        p.umg.var.DatArt = 0;
        QPointer<frmDatMan> d = p.oeffnen();
        d->cmdDatLad->click();
        QVERIFY(Zu(d));
        QVERIFY(p.mel.gezeigt.isEmpty());
    }

    // Saved as TEST.INI, listed, picked and loaded; a file in lower case too.
    void gespeichertGelistetGeladen()
    {
        Pruef p;
        p.proEin();
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("test.ini");
        d->cmdDatSpe->click();
        QVERIFY(Zu(d));
        QVERIFY(p.schreiben("klein.ini", DatByt(ProEinTexBau("03BC", "0", "1", "1", "17")).value()));

        p.umg.var.ProEinTex.clear();
        d = p.oeffnen();
        QCOMPARE(Liste(d->filDat), (QStringList{"klein.ini", "TEST.INI"}));
        Waehlen(d, "TEST.INI");
        d->cmdDatLad->click();
        QVERIFY(Zu(d));
        ProVar& v = p.umg.var;
        QCOMPARE((QStringList{v.AdrParSch, v.EinAutWer, v.AusAutWer, v.TimEinWer, v.TimAusWer}),
                 (QStringList{"0378", "1", "0", "6000", "250 "}));
        QCOMPARE(v.EinGel, int16_t(1));
        QVERIFY(v.ProEinTex.isEmpty());  // reading never changes the text to save

        v.EinGel = 0;
        d = p.oeffnen();
        Waehlen(d, "klein.ini");
        QCOMPARE(d->txtDatNam->text(), QStringLiteral("KLEIN.INI"));
        d->cmdDatLad->click();
        QVERIFY(Zu(d));
        QCOMPARE((QStringList{v.AdrParSch, v.AusAutWer, v.TimAusWer}), (QStringList{"03BC", "1", "17  "}));
        QCOMPARE(v.DatPfa, p.pfa("klein.ini"));
    }

    void kanalBelegungLaden_data()
    {
        QTest::addColumn<QByteArray>("ende");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void kanalBelegungLaden()
    {
        Pruef p;
        KanNamen namen;
        namen[0][0] = "Start";
        namen[3][7] = "Hupe";
        QByteArray byt = DatByt(KanBelBau(namen).KanBelGes).value();
        QFETCH(QByteArray, ende);
        byt.replace("\r\n", ende);
        QVERIFY(p.schreiben("KANAL.INI", byt));
        p.umg.var.DatArt = 1;
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("kanal.ini");
        d->cmdDatLad->click();
        QVERIFY(Zu(d));
        const QString& tex = p.umg.var.KanBelTex;
        QCOMPARE(tex.size(), 36 * 48);
        QCOMPARE(KanNamLes(tex, 0, 0), "Start" + QString(35, u' '));
        QCOMPARE(KanNamLes(tex, 3, 7), "Hupe" + QString(36, u' '));
        QCOMPARE(p.umg.var.EinGel, int16_t(0));
    }

    void verzeichnisWechsel()
    {
        Pruef p;
        QVERIFY(QDir(p.tmp.path()).mkpath("Unter Ordner/Tief"));
        QVERIFY(p.schreiben("Unter Ordner/u.INI", "x"));
        QVERIFY(p.schreiben("OBEN.INI", "x"));
        QPointer<frmDatMan> d = p.oeffnen();
        const QString unter = p.pfa("Unter Ordner");
        QListWidgetItem* ein = nullptr;
        for (int k = 0; k < d->dirVerZei->count(); ++k)
            if (VerLis::EinPfa(d->dirVerZei->item(k)) == unter)
                ein = d->dirVerZei->item(k);
        QVERIFY(ein);
        emit d->dirVerZei->itemActivated(ein);
        QCOMPARE(d->dirVerZei->pfad(), unter);
        QCOMPARE(Liste(d->filDat), QStringList{"u.INI"});
        QCOMPARE(p.umg.var.DatPfa, unter + "/");  // the directory keeps its case
        Waehlen(d, "u.INI");
        QCOMPARE(d->lblPfaAng->text(), PfaKur(unter + "/U.INI"));
        QVERIFY(d->lblPfaAng->text().startsWith(" / ... "));

        // The list shows the way up; an ancestor is entered the same way.
        QCOMPARE(VerLis::EinPfa(d->dirVerZei->item(0)), QStringLiteral("/"));
        for (int k = 0; k < d->dirVerZei->count(); ++k)
            if (VerLis::EinPfa(d->dirVerZei->item(k)) == p.tmp.path())
                emit d->dirVerZei->itemActivated(d->dirVerZei->item(k));
        QCOMPARE(d->dirVerZei->pfad(), p.tmp.path());
        QCOMPARE(Liste(d->filDat), QStringList{"OBEN.INI"});
        QVERIFY(!d->dirVerZei->pfadSet(p.pfa("gibt-es-nicht")));
        QCOMPARE(d->dirVerZei->pfad(), p.tmp.path());
    }

    void laufwerkNichtBereit()
    {
        Pruef p;
        QVERIFY(p.schreiben("A.INI", "x"));
        QPointer<frmDatMan> d = p.oeffnen();
        const QString datPfa = p.umg.var.DatPfa;
        d->drvLauWer->addItem("X:", "/gibt/es/nicht");
        d->drvLauWer->setCurrentIndex(d->drvLauWer->count() - 1);
        d->drvLauWer_Change();
        QCOMPARE(p.mel.gezeigt.size(), 1);
        QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("          Laufwerk nicht bereit !          "));
        QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
        QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
        QCOMPARE(d->drvLauWer->currentText(), QStringLiteral("X:"));
        QCOMPARE(d->dirVerZei->pfad(), p.tmp.path());
        QCOMPARE(Liste(d->filDat), QStringList{"A.INI"});
        QCOMPARE(p.umg.var.DatPfa, datPfa);
    }

    void laufwerkWechsel()
    {
        Pruef p;
        QPointer<frmDatMan> d = p.oeffnen();
        const int wur = d->drvLauWer->findData("/");
        QVERIFY(wur >= 0);
        QCOMPARE(d->drvLauWer->currentData().toString(), QStorageInfo(p.tmp.path()).rootPath());
        d->drvLauWer->setCurrentIndex(wur);
        d->drvLauWer_Change();
        // Back on the drive it was on, the dialog returns to its directory.
        QCOMPARE(d->dirVerZei->pfad(), QStorageInfo(p.tmp.path()).rootPath() == "/" ? p.tmp.path() : "/");
        QVERIFY(p.mel.gezeigt.isEmpty());
    }

    void abbruchSchliessen()
    {
        Pruef p;
        p.proEin();
        const ProVar vorher = p.umg.var;
        QPointer<frmDatMan> d = p.oeffnen();
        d->txtDatNam->setText("X.INI");
        d->cmdAbb->click();
        QVERIFY(Zu(d));
        d = p.oeffnen();
        d->Sch->trigger();
        QVERIFY(Zu(d));
        QVERIFY(p.eintraege().isEmpty());
        QCOMPARE(p.umg.var.ProEinTex, vorher.ProEinTex);
        QCOMPARE(p.umg.var.EinGel, vorher.EinGel);
    }
};

QTEST_MAIN(TstDatMan)
#include "tst_datman.moc"
