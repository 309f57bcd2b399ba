// SPDX-License-Identifier: GPL-3.0-or-later
// The Zeitverlauf window in the program: opened from Extras, recording the
// model's cycles, the fast capture with the channel window waiting, export
// through the atomic save, painting at its own pace.
#include "app/PorWah.h"
#include "app/ProObj.h"
#include "bus/SimMod.h"
#include "modell/KanMod.h"
#include "recording/ZeiExp.h"
#include "recording/ZeiAna.h"
#include "remote/ModSer.h"
#include "support/TesMelPra.h"
#include "support/ZieTab.h"
#include "zeitverlauf/ZeiMal.h"
#include "zeitverlauf/ZeiBil.h"
#include "zeitverlauf/frmZeiVer.h"

#include <QAccessible>
#include <QAction>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <QProcess>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
struct Programm {
    TesMelPra mel;
    SimMod* sim = nullptr;
    std::unique_ptr<ProObj> pro;

    Programm()
    {
        PorWahl w;
        auto s = std::make_unique<SimMod>();
        sim = s.get();
        w.sim = sim;
        w.port = std::move(s);
        pro = std::make_unique<ProObj>(std::move(w), mel);
        pro->KanSteuZeigen();
    }
    QMenu* extras() const { return pro->kanSteu()->menuBar()->findChild<QMenu*>(QStringLiteral("MenExt")); }
    frmZeiVer* oeffnen()
    {
        extras()->actions().first()->trigger();
        return qobject_cast<frmZeiVer*>(pro->umg().reg.offen(QStringLiteral("frmZeiVer")));
    }
    KanMod& mod() { return pro->modell(); }
};

// Runs the event loop until bedingung holds, as the program's loop runs:
// QTest::qWait sleeps between its rounds, which would delay a server's
// answers by up to 10 ms.
bool Warten(const std::function<bool()>& bedingung, int ms)
{
    QEventLoop schleife;
    QTimer takt;
    QElapsedTimer uhr;
    uhr.start();
    QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
        if (bedingung() || uhr.elapsed() > ms)
            schleife.quit();
    });
    takt.start(5);
    if (!bedingung())
        schleife.exec();
    return bedingung();
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TstZeiVer : public QObject {
    Q_OBJECT
private slots:
    void menueUndAufzeichnung();
    void schnellaufzeichnung();
    void ausfuhr_data();
    void ausfuhr();
    void exportFehler();
    void exportZiele_data();
    void exportZiele();
    void seriellNachSigrok();
    void analyse();
    void werkzeuge();
    void spurenOrdnen();
    void kanalFensterZuWaehrendAufzeichnung();
    void abbruchFortschritt();
    void bildTakt();
    void endeWaehrendAufzeichnung();
};

void TstZeiVer::menueUndAufzeichnung()
{
    Programm p;
    QMenu* ext = p.extras();
    QVERIFY(ext);
    QCOMPARE(ext->title(), QStringLiteral("E&xtras"));
    QCOMPARE(p.pro->kanSteu()->menuBar()->actions().last(), ext->menuAction());  // after "Information"
    QCOMPARE(ext->actions().first()->text(), QStringLiteral("&Zeitverlauf…"));
    frmZeiVer* f = p.oeffnen();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Zeitverlauf"));
    QCOMPARE(p.oeffnen(), f);  // once only

    // Cycles are recorded with the model's values and stamps; names follow.
    p.sim->setEingang(0, 0x81);
    p.mod().einZyk();
    p.mod().ausBitKli(Kanal::A1, 2);
    p.mod().ausZyk();
    const ZeiAuf& a = f->aufzeichnung();
    QCOMPARE(a.anzahl(), size_t(3));
    QCOMPARE(a[1].wert, (std::array<uint8_t, 4>{0x81, 0, 0, 0}));
    QCOMPARE(a[2].wert, (std::array<uint8_t, 4>{0x81, 0, 0, 4}));
    QVERIFY(a[2].us >= a[1].us && a[1].us >= a.beginn());
    QCOMPARE(a.stempel(0).size(), size_t(1));
    QCOMPARE(a.stempel(1).size(), size_t(1));

    // The cursor reads out the time and the four values at that point.
    f->bilZei->cursorSet(a[2].us);
    QVERIFY2(f->lblCursor->text().endsWith(QStringLiteral("· E0 = 81 · E1 = 00 · A0 = 00 · A1 = 04")),
             qPrintable(f->lblCursor->text()));
    f->bilZei->cursorSet(a.beginn() - 1);
    QVERIFY(f->lblCursor->text().endsWith(QStringLiteral("· keine Daten")));
    QVERIFY(f->lblDatAb->text().startsWith(QStringLiteral("Daten ab ")));

    // Setting the cursor paused the view, so the cursor stays in it; then
    // continue and pause.
    QVERIFY(!f->bilZei->live());
    QCOMPARE(f->cmdPause->text(), QStringLiteral("Fortsetzen"));
    f->cmdPause->click();
    QVERIFY(f->bilZei->live());
    QCOMPARE(f->cmdPause->text(), QStringLiteral("Anhalten"));
    f->cmdPause->click();
    QVERIFY(!f->bilZei->live());
    QCOMPARE(f->cmdPause->text(), QStringLiteral("Fortsetzen"));

    // Closed, it records nothing more and is gone.
    f->close();
    QTRY_VERIFY(!p.pro->umg().reg.offen(QStringLiteral("frmZeiVer")));
    p.mod().einZyk();
}

void TstZeiVer::schnellaufzeichnung()
{
    Programm p;
    frmZeiVer* f = p.oeffnen();
    BetSei& ein = p.mod().ein();
    QVERIFY(ein.autWertSet(1));
    ein.knopf();
    QCOMPARE(ein.zustand(), BetSei::Zustand::Lauf);
    p.sim->setEingang(1, 0x3C);
    f->spnSchDau->setValue(0.1);
    f->cmdSchSta->click();
    QVERIFY(f->schnell().laeuft());
    QVERIFY(!p.pro->kanSteu()->isEnabled());  // the channel window waits
    QVERIFY(!f->cmdSchSta->isEnabled());
    QVERIFY(f->cmdSchAbb->isEnabled());
    QVERIFY(ein.pausiert());
    QTRY_VERIFY_WITH_TIMEOUT(!f->schnell().laeuft(), 5000);
    QVERIFY(p.pro->kanSteu()->isEnabled());
    QVERIFY(!ein.pausiert());
    QCOMPARE(ein.zustand(), BetSei::Zustand::Lauf);
    QVERIFY2(f->lblSchErg->text().startsWith(QStringLiteral("Schnellaufzeichnung: ")), qPrintable(f->lblSchErg->text()));
    // The capture is in the timeline: E1 = 3C from its start on, shown whole.
    const ZeiAuf& a = f->aufzeichnung();
    const auto i = a.index(a.ende());
    QVERIFY(i);
    QCOMPARE(a[*i].wert[1], uint8_t(0x3C));
    QVERIFY(!f->bilZei->live());
    QVERIFY(f->bilZei->rechts() <= a.ende() + 1000);
    ein.knopf();
}

void TstZeiVer::ausfuhr_data()
{
    QTest::addColumn<int>("filter");  // 0, 1: the two VCD flavours; 2: CSV
    QTest::newRow("VCD with vectors") << 0;
    QTest::newRow("VCD bits only") << 1;
    QTest::newRow("CSV") << 2;
}

void TstZeiVer::ausfuhr()
{
    // The chosen file holds exactly what the writer gives for the recording;
    // a name without an ending gets one.
    QFETCH(int, filter);
    QTemporaryDir dir;
    Programm p;
    frmZeiVer* f = p.oeffnen();
    p.mod().nameSet(Kanal::E0, 1, QStringLiteral("Tür"));
    p.sim->setEingang(0, 0x02);
    p.mod().einZyk();
    QString titel;
    f->dateiWahl = [&](QWidget*, const QString& t, const QString&, const QString& filterListe, QString* gewaehlt) {
        titel = t;
        *gewaehlt = filterListe.split(QStringLiteral(";;")).value(filter == 2 ? 0 : filter);
        return dir.filePath(QStringLiteral("aufnahme"));
    };
    (filter == 2 ? f->cmdCsv : f->cmdVcd)->click();
    const QString pfad = dir.filePath(filter == 2 ? QStringLiteral("aufnahme.csv") : QStringLiteral("aufnahme.vcd"));
    const QByteArray ist = Inhalt(pfad);
    BitNam namen;
    namen[1] = QStringLiteral("Tür");
    if (filter == 2) {
        QCOMPARE(ist, CsvTex(f->aufzeichnung(), namen));
    } else {
        // The header's date and version aside, the same bytes.
        const QByteArray soll = VcdTex(f->aufzeichnung(), namen, filter == 0, f->wandZeit(f->aufzeichnung().datenAb()),
                                       QStringLiteral("x"));
        QCOMPARE(ist.mid(ist.indexOf("$comment")), soll.mid(soll.indexOf("$comment")));
        QCOMPARE(ist.contains("$var wire 8 "), filter == 0);
    }
    QVERIFY(ist.contains(filter == 2 ? QByteArray("E0.1 Tür") : QByteArray("E0_1_Tuer")));
    QVERIFY(p.mel.gezeigt.isEmpty());
}

void TstZeiVer::exportFehler()
{
    // A file that cannot be written: a German note, and nothing half-written.
    QTemporaryDir dir;
    Programm p;
    frmZeiVer* f = p.oeffnen();
    const QString pfad = dir.filePath(QStringLiteral("fehlt/aufnahme.vcd"));
    f->dateiWahl = [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return pfad; };
    f->cmdVcd->click();
    QCOMPARE(p.mel.gezeigt.size(), 1);
    QCOMPARE(p.mel.gezeigt[0].tex, QStringLiteral("Die Datei\r\n\r\n") + pfad
                                       + QStringLiteral("\r\n\r\nkonnte nicht gespeichert werden. Eine vorhandene "
                                                        "Datei bleibt unverändert.\r\n\r\nGrund: ")
                                       + QString::fromLocal8Bit(std::strerror(ENOENT)));
    QCOMPARE(p.mel.gezeigt[0].tit, QStringLiteral("Hinweis"));
    QCOMPARE(p.mel.gezeigt[0].sti, MelStiOk);
    QVERIFY(!QFile::exists(pfad));
    // Cancelled: nothing at all.
    f->dateiWahl = [](QWidget*, const QString&, const QString&, const QString&, QString*) { return QString(); };
    f->cmdCsv->click();
    QCOMPARE(p.mel.gezeigt.size(), 1);
}

void TstZeiVer::exportZiele_data()
{
    ZieTabDaten();
}

void TstZeiVer::exportZiele()
{
    // Every export kind against every kind of target: a pipe, a device, a
    // socket or a directory, also behind a link, is named and left as it
    // is (as root, too: /dev/null stays a device); a regular file or a link
    // to one is written, the link kept.
    QFETCH(QString, fall);
    QFETCH(QString, art);
    Programm p;
    frmZeiVer* f = p.oeffnen();
    p.sim->setEingang(0, 0x05);
    p.mod().einZyk();
    for (QPushButton* knopf : {f->cmdVcd, f->cmdCsv, f->cmdSr}) {
        QTemporaryDir dir;
        ZieOrt ort(dir.path(), fall,
                   knopf == f->cmdVcd   ? QStringLiteral("ziel.vcd")
                   : knopf == f->cmdCsv ? QStringLiteral("ziel.csv")
                                        : QStringLiteral("ziel.sr"));
        f->dateiWahl = [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return ort.pfad; };
        p.mel.gezeigt.clear();
        knopf->click();
        if (art.isEmpty()) {
            QVERIFY(p.mel.gezeigt.isEmpty());
            QFile datei(ort.pfad);
            QVERIFY(datei.open(QIODevice::ReadOnly));
            const QByteArray ist = datei.readAll();
            QVERIFY(ort.geschrieben(ist));
            QVERIFY(ist.startsWith(knopf == f->cmdVcd   ? QByteArray("$date")
                                   : knopf == f->cmdCsv ? QByteArray("\xEF\xBB\xBFZeit in s")
                                                        : QByteArray("PK\x03\x04")));
            continue;
        }
        QCOMPARE(p.mel.gezeigt.size(), 1);
        const QString tex = p.mel.gezeigt[0].tex;
        if (art == QStringLiteral("Fehler"))
            QVERIFY2(tex.contains(QStringLiteral("\r\n\r\nGrund: ")), qPrintable(tex));
        else
            QVERIFY2(tex.endsWith(QStringLiteral("ist ") + art
                                  + QStringLiteral(", keine gewöhnliche Datei. Es wurde nichts gespeichert.")),
                     qPrintable(tex));
        QVERIFY(ort.unveraendert());
    }
}

void TstZeiVer::seriellNachSigrok()
{
    // A slow serial line, 8N1: a Modbus client writes A0 (bit 0 the line)
    // once a bit time at absolute times; the loopback brings it to E0.0;
    // the fast capture, triggered by the falling edge of the first start
    // bit, carries the writes out between its samples; the session file at
    // the capture's own rate decodes with sigrok's UART decoder to the text.
    constexpr int Baud = 50;
    const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    QVERIFY(!sigrok.isEmpty());
    Programm p;
    p.sim->setRueckkopplung(true);
    ModSer ser(p.mod());
    quint16 port = 0;
    QString fehler;
    for (int versuch = 0; versuch < 20 && !port; ++versuch) {
        QTcpServer frei;
        QVERIFY(frei.listen(QHostAddress::LocalHost, 0));
        const quint16 kandidat = frei.serverPort();
        frei.close();
        if (ser.starten(QHostAddress::LocalHost, kandidat, &fehler))
            port = kandidat;
    }
    QVERIFY2(port, qPrintable(fehler));
    QVERIFY(p.mod().ausFernSet(Kanal::A0, 0x01));  // the line idles high
    p.mod().einZyk();
    QCOMPARE(p.mod().wert(Kanal::E0), uint8_t(0x01));

    frmZeiVer* f = p.oeffnen();
    f->spnSchDau->setValue(0.9);
    f->cboAusl->setCurrentIndex(2);  // falling edge
    f->cboAusBit->setCurrentIndex(0);
    f->spnAusVor->setValue(10);
    // The client's timing is the line's: a write more than a few ms late
    // spoils a bit. So the line is slow, the test runs alone (the capture
    // keeps a core busy), and there are three attempts; every attempt
    // checks the whole chain.
    const auto versuch = [&]() -> QByteArray {
        f->cmdSchSta->click();
        if (!f->schnell().laeuft())
            return QByteArray("nicht gestartet");

        const char* skript =
            "import socket, struct, sys, time\n"
            "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
            "bits = []\n"
            "for c in sys.argv[2].encode():\n"
            "    bits += [0] + [(c >> i) & 1 for i in range(8)] + [1]\n"
            "t0 = time.monotonic() + 0.05\n"
            "for n, b in enumerate(bits + [1, 1]):\n"
            "    time.sleep(max(0, t0 + n / int(sys.argv[3]) - time.monotonic()))\n"
            "    s.sendall(struct.pack('>HHHBBHH', n + 1, 0, 6, 1, 6, 0, b))\n"
            "    a = s.recv(12)\n"
            "    assert a[7] == 6, a\n";
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(skript), QString::number(port),
                                             QStringLiteral("YRN"), QString::number(Baud)});
        if (!py.waitForStarted())
            return QByteArray("python3 startet nicht");
        // The server answers on this thread: wait with the event loop running.
        if (!Warten([&] { return !f->schnell().laeuft(); }, 15000)
            || !Warten([&] { return py.state() == QProcess::NotRunning; }, 10000) || py.exitCode() != 0)
            return QByteArray("Client: ") + py.readAllStandardError();
        if (!f->lblSchErg->text().contains(QStringLiteral("Ausgaben geschrieben")) || p.mod().wert(Kanal::A0) != 0x01)
            return f->lblSchErg->text().toUtf8();
        const auto& mk = f->aufzeichnung().marken();
        if (mk.empty() || mk.back().art != MarArt::Ausloeser)
            return QByteArray("keine Marke");

        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("seriell.sr"));
        f->dateiWahl = [&](QWidget*, const QString&, const QString&, const QString& liste, QString* gewaehlt) {
            *gewaehlt = liste.split(QStringLiteral(";;")).first();  // the capture at its own rate
            return pfad;
        };
        f->cmdSr->click();
        if (!p.mel.gezeigt.isEmpty())
            return p.mel.gezeigt.last().tex.toUtf8();
        QProcess sr;
        sr.start(sigrok, {QStringLiteral("-i"), pfad, QStringLiteral("-P"), QStringLiteral("uart:rx=E0_0:baudrate=%1").arg(Baud),
                          QStringLiteral("-A"), QStringLiteral("uart=rx-data")});
        if (!sr.waitForFinished(30000) || sr.exitCode() != 0)
            return QByteArray("sigrok-cli: ") + sr.readAllStandardError();
        QByteArray bytes;
        for (const QByteArray& z : sr.readAllStandardOutput().split('\n'))
            if (z.startsWith("uart-1: "))
                bytes.append(char(z.mid(8).trimmed().toInt(nullptr, 16)));
        return bytes;
    };
    QByteArray bytes;
    for (int n = 0; n < 3 && bytes != "YRN"; ++n)
        bytes = versuch();
    QCOMPARE(bytes, QByteArray("YRN"));
}

void TstZeiVer::analyse()
{
    // Cursor A set while live pauses the view, so it stays where it was
    // set; B beside it gives the time between and its inverse; the strip's
    // edges are found; the measurement names the strip and the range; a
    // cursor the view left is said to be outside; zooming out stops.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    ZeiBil* b = f->bilZei;
    QVERIFY(b->live());
    const qint64 t0 = f->aufzeichnung().beginn();
    for (int i = 1; i <= 6; ++i) {
        p.sim->setEingang(0, uint8_t(i & 1));
        p.mod().einZyk();
        QTest::qWait(5);
    }
    const ZeiAuf& a = f->aufzeichnung();
    QVERIFY(a.anzahl() >= 7);
    b->cursorSet(a[2].us);
    QVERIFY(!b->live());
    QCOMPARE(f->cmdPause->text(), QStringLiteral("Fortsetzen"));
    b->cursorBSet(a[2].us + 10'000);
    QVERIFY2(f->lblCursor->text().contains(QStringLiteral("Δt = 10,00 ms · 1/Δt = 100,00 Hz")),
             qPrintable(f->lblCursor->text()));
    QVERIFY(f->lblMes->text().startsWith(QStringLiteral("E0.0 zwischen den Cursorn: ")));
    b->cursorBSet(std::nullopt);
    QVERIFY(b->flankeSpringen(false));
    QCOMPARE(b->cursor(), std::optional<qint64>(a[3].us));
    QVERIFY(b->flankeSpringen(true));
    QCOMPARE(b->cursor(), std::optional<qint64>(a[2].us));
    b->auswahlSet(7);  // E0.7 never moves
    QVERIFY(!b->flankeSpringen(false));
    QCOMPARE(b->cursor(), std::optional<qint64>(a[2].us));
    b->bereichSet(t0 + 100'000'000, t0 + 101'000'000);
    QTRY_VERIFY2(f->lblCursor->text().contains(QStringLiteral("außerhalb der Ansicht")), qPrintable(f->lblCursor->text()));
    for (int i = 0; i < 200; ++i)
        b->zoomen(2.0, b->width() / 2);
    QVERIFY(b->usProPx() * b->spurBre() <= 2 * 10.5e6);
    f->cmdAllZei->click();
    const auto [v, z] = b->bereich();
    QVERIFY(v <= a.datenAb() + 1 && z >= a.ende() - 1);

    // A screen reader sees the chart as a list of 32 named rows with the
    // value at cursor A (and without a cursor, the current one).
    QAccessibleInterface* zug = QAccessible::queryAccessibleInterface(b);
    QVERIFY(zug);
    QCOMPARE(zug->role(), QAccessible::List);
    QCOMPARE(zug->text(QAccessible::Name), QStringLiteral("Zeitverlauf der 32 Kanalbits"));
    QCOMPARE(zug->childCount(), 32);
    p.mod().nameSet(Kanal::E0, 0, QStringLiteral("Takt"));
    QAccessibleInterface* zeile = zug->child(0);
    QVERIFY(zeile && zeile->isValid());
    QCOMPARE(zeile->role(), QAccessible::ListItem);
    QCOMPARE(zeile->text(QAccessible::Name), QStringLiteral("E0.0 Takt"));
    QCOMPARE(zeile->text(QAccessible::Value), QStringLiteral("%1 am Cursor A").arg(BitWer(a[2], 0)));
    QCOMPARE(zug->indexOfChild(zeile), 0);
    QCOMPARE(zug->child(31)->text(QAccessible::Name), QStringLiteral("A1.7"));
    b->cursorSet(std::nullopt);
    QCOMPARE(zeile->text(QAccessible::Value), QString::number(BitWer(a.letzter(), 0)));

    // A pattern that is not there: the note stays through the refreshes of
    // the measurement line (four a second) until the user does the next thing.
    f->txtSucMus->setText(QStringLiteral("xxxxxxxx 11111111 xxxxxxxx xxxxxxxx"));
    f->cmdSucVor->click();
    QCOMPARE(f->lblMes->text(), QStringLiteral("Muster danach nicht gefunden."));
    QTest::qWait(600);
    QCOMPARE(f->lblMes->text(), QStringLiteral("Muster danach nicht gefunden."));
    b->auswahlSet(1);
    QVERIFY(f->lblMes->text().startsWith(QStringLiteral("E0.1 ")));
}

void TstZeiVer::werkzeuge()
{
    // Zoom to A–B, the range both cursors span and a little around; cursor
    // B on the edges as A; a click snaps to an edge within a few pixels and
    // stays where it is further away; the time axis counts from the trigger
    // or from cursor A, and from the start where neither exists.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    ZeiBil* b = f->bilZei;
    for (int i = 1; i <= 6; ++i) {
        p.sim->setEingang(0, uint8_t(i & 1));
        p.mod().einZyk();
        QTest::qWait(20);
    }
    const ZeiAuf& a = f->aufzeichnung();
    QVERIFY(a.anzahl() >= 7);
    QVERIFY(!b->abZeigen());
    QVERIFY(!f->cmdAbZei->isEnabled());
    b->cursorSet(a[2].us);
    b->cursorBSet(a[4].us);
    QVERIFY(f->cmdAbZei->isEnabled());
    f->cmdAbZei->click();
    const auto [v, z] = b->bereich();
    QVERIFY2(v < a[2].us && z > a[4].us && z - v < 2 * (a[4].us - a[2].us),
             qPrintable(QStringLiteral("%1 … %2").arg(v - a[2].us).arg(z - a[4].us)));

    QVERIFY(b->flankeSpringenB(false));
    QCOMPARE(b->cursorB(), std::optional<qint64>(a[5].us));
    QVERIFY(b->flankeSpringenB(true));
    QCOMPARE(b->cursorB(), std::optional<qint64>(a[4].us));
    QCOMPARE(b->cursor(), std::optional<qint64>(a[2].us));

    // E0.0's row: a click 3 px beside its edge lands on it, 40 px away not.
    const int y = b->ordnung().zeile(0) * ZeiHoe + AchHoe + ZeiHoe / 2;
    const auto xBei = [&](qint64 t) { return LabBre + int(double(t - b->bereich().first) / b->usProPx()); };
    QCOMPARE(b->fangen(xBei(a[3].us) + 3, y), std::optional<qint64>(a[3].us));
    QCOMPARE(b->fangen(xBei(a[3].us) - 3, y), std::optional<qint64>(a[3].us));
    QVERIFY(!b->fangen(xBei(a[3].us) + 40, y) || xBei(a[4].us) - xBei(a[3].us) <= 45);
    QVERIFY(!b->fangen(xBei(a[3].us) + 3, b->ordnung().zeile(7) * ZeiHoe + AchHoe + ZeiHoe / 2));  // E0.7 never moves

    QCOMPARE(b->nullZeit(), a.beginn());
    b->nullSet(ZeiBil::Null::Ausloeser);  // no trigger yet: from the start
    QCOMPARE(b->nullZeit(), a.beginn());
    QCOMPARE(b->nullTex(), QStringLiteral("Fensterstart (ein Auslöser fehlt)"));
    QCOMPARE(f->cboNul->currentIndex(), 1);
    f->cboNul->setCurrentIndex(2);
    QCOMPARE(b->null(), ZeiBil::Null::CursorA);
    QCOMPARE(b->nullZeit(), a[2].us);
    QVERIFY2(f->lblCursor->text().startsWith(QStringLiteral("Cursor A: 0,000000 s")), qPrintable(f->lblCursor->text()));
}

void TstZeiVer::spurenOrdnen()
{
    // Keys on the selected strip hide and move it, the row's context menu
    // does the same by mouse; the screen reader's list, a click, the
    // measurement and the edge keys follow the new order; the order
    // outlives the window; exports keep all 32 channels.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    ZeiBil* b = f->bilZei;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Down);
    QTest::keyClick(b, Qt::Key_Down);
    QCOMPARE(b->auswahl(), 2);
    QVERIFY(!f->cmdSpuAll->isEnabled());
    QTest::keyClick(b, Qt::Key_Delete);  // E0.2 goes, the selection to E0.3
    QCOMPARE(b->auswahl(), 3);
    QVERIFY(f->cmdSpuAll->isEnabled());
    QTest::keyClick(b, Qt::Key_Up, Qt::ControlModifier);  // E0.3 above E0.1
    QTest::keyClick(b, Qt::Key_Up);
    QCOMPARE(b->auswahl(), 0);
    QTest::keyClick(b, Qt::Key_Down);
    QTest::keyClick(b, Qt::Key_Down);
    QCOMPARE(b->auswahl(), 1);

    // By mouse: the context menu of E1's bus row hides it.
    const auto zeileY = [&b](int element) { return AchHoe + b->ordnung().zeile(element) * ZeiHoe + ZeiHoe / 2; };
    const QPoint bus(40, zeileY(SpuBus + 1));
    QContextMenuEvent ev(QContextMenuEvent::Mouse, bus, b->mapToGlobal(bus));
    QApplication::sendEvent(b, &ev);
    auto* menue = b->findChild<QMenu*>(QStringLiteral("mnuSpur"));
    QVERIFY(menue && menue->isVisible());
    QCOMPARE(menue->actions().first()->text(), QStringLiteral("Bus E1 &verbergen"));
    menue->actions().first()->trigger();
    menue->close();
    QVERIFY(b->ordnung().verborgen(SpuBus + 1));

    const auto liste = [&b] {
        QAccessibleInterface* zug = QAccessible::queryAccessibleInterface(b);
        QStringList n;
        for (int i = 0; i < zug->childCount(); ++i) {
            QAccessibleInterface* c = zug->child(i);
            if (zug->indexOfChild(c) != i)
                return QStringList{QStringLiteral("Index %1 falsch").arg(i)};
            n << c->text(QAccessible::Name);
        }
        return n;
    };
    QStringList erwartet{QStringLiteral("E0.0"), QStringLiteral("E0.3"), QStringLiteral("E0.1")};
    for (int i = 4; i < 32; ++i)
        erwartet << BitLab(i);
    QCOMPARE(liste(), erwartet);
    QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description),
             QStringLiteral("31 von 32 Spuren gezeigt"));

    // A click on the second row selects E0.3 there, and the measurement
    // and the edge jumps refer to it.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, zeileY(3)));
    QCOMPARE(b->auswahl(), 3);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, AchHoe + 2 * ZeiHoe + 3));
    QCOMPARE(b->auswahl(), 3);
    for (int i = 1; i <= 4; ++i) {
        p.sim->setEingang(0, uint8_t((i & 1) << 3));
        p.mod().einZyk();
        QTest::qWait(3);
    }
    f->cmdAllZei->click();
    QTRY_VERIFY2(f->lblMes->text().startsWith(QStringLiteral("E0.3 in der Ansicht: 4 Flanken")),
                 qPrintable(f->lblMes->text()));
    QVERIFY(b->flankeSpringen(false));
    QCOMPARE(b->cursor(), std::optional<qint64>(f->aufzeichnung()[1].us));

    // Closed and opened again: as it was left.
    const ZeiOrd ord = b->ordnung();
    f->close();
    QTRY_VERIFY(!p.pro->umg().reg.offen(QStringLiteral("frmZeiVer")));
    f = p.oeffnen();
    b = f->bilZei;
    QVERIFY(b->ordnung() == ord);
    QCOMPARE(liste(), erwartet);
    QVERIFY(f->cmdSpuAll->isEnabled());

    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("alle.csv"));
    f->dateiWahl = [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return pfad; };
    f->cmdCsv->click();
    const QByteArray kopf = Inhalt(pfad).split('\n').first();
    QVERIFY2(kopf.contains(";E0.2;") && kopf.contains(";E1.0;") && kopf.indexOf(";E0.1;") < kopf.indexOf(";E0.3;"),
             kopf.constData());

    // Shown again: the hidden ones come back where they stood.
    f->cmdSpuAll->click();
    QVERIFY(!f->cmdSpuAll->isEnabled());
    QCOMPARE(b->ordnung().zeile(2), b->ordnung().zeile(3) + 1);
    QCOMPARE(liste().size(), 32);
    QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description), QString());
}

void TstZeiVer::kanalFensterZuWaehrendAufzeichnung()
{
    // The channel window closed by its title bar during a fast capture:
    // the capture ends, the Zeitverlauf closes with it, the sides are free
    // again (not left paused), nothing waits on a thread.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    QPointer<frmZeiVer> fen(f);
    f->spnSchDau->setValue(10.0);
    f->cmdSchSta->click();
    QVERIFY(f->schnell().laeuft());
    QVERIFY(p.mod().ein().pausiert());
    QElapsedTimer uhr;
    uhr.start();
    p.pro->kanSteu()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!fen, 5000);
    QVERIFY(uhr.elapsed() < 5000);
    QVERIFY(!p.mod().ein().pausiert());
    QVERIFY(!p.mod().aus().pausiert());
    QVERIFY(!p.mod().umgeleitet());
}

void TstZeiVer::abbruchFortschritt()
{
    // Cancelled early, the bar shows how far the capture came, not 100 %.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    f->spnSchDau->setValue(10.0);
    f->cmdSchSta->click();
    QTest::qWait(300);
    f->cmdSchAbb->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->schnell().laeuft(), 5000);
    QVERIFY2(f->prgSch->value() < 500, qPrintable(QString::number(f->prgSch->value())));
    QVERIFY(f->lblSchErg->text().startsWith(QStringLiteral("Schnellaufzeichnung abgebrochen")));
}

void TstZeiVer::bildTakt()
{
    // Thousands of cycles as fast as they go: the live view still paints at
    // most about once per frame interval, not once per cycle.
    Programm p;
    frmZeiVer* f = p.oeffnen();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTest::qWait(100);
    const int vorher = f->bilder();
    QElapsedTimer uhr;
    uhr.start();
    for (int i = 0; i < 3000; ++i) {
        p.sim->setEingang(0, static_cast<uint8_t>(i));
        p.mod().einZyk();
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    const qint64 ms = uhr.elapsed();
    const int bilder = f->bilder() - vorher;
    QVERIFY2(bilder >= 1, "the view never painted");
    QVERIFY2(bilder <= ms / frmZeiVer::BilMs + 3, qPrintable(QStringLiteral("%1 frames in %2 ms").arg(bilder).arg(ms)));
    QCOMPARE(f->aufzeichnung().anzahl(), size_t(3000));  // 0 at the start: 2999 changes after it
}

void TstZeiVer::endeWaehrendAufzeichnung()
{
    // The program ends while a fast capture has the port: the window goes
    // first, its thread is stopped and waited for, nothing refers to the
    // model or the bus after them (the sanitizer stage would see it).
    Programm p;
    frmZeiVer* f = p.oeffnen();
    QPointer<frmZeiVer> fen(f);
    f->spnSchDau->setValue(10.0);
    f->cmdSchSta->click();
    QVERIFY(f->schnell().laeuft());
    QElapsedTimer uhr;
    uhr.start();
    p.pro.reset();
    QVERIFY(!fen);
    QVERIFY2(uhr.elapsed() < 5000, "the capture was not cancelled");
    QTest::qWait(100);  // timers of a window left behind would fire here
}

QTEST_MAIN(TstZeiVer)
#include "tst_zeiver.moc"
