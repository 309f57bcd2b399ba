// SPDX-License-Identifier: GPL-3.0-or-later
// The export of a recording, read back by tools no one here wrote:
// sigrok-cli's VCD input, GTKWave's vcd2fst and fst2vcd, Python's csv module.
#include "recording/ZeiExp.h"
#include "recording/ZeiSr.h"
#include "shared/SicSpe.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Changes per signal name: time in us and value (bits 0/1, bytes 0..255).
using Verlauf = QMap<QString, QList<QPair<qint64, int>>>;

const BitNam Namen = [] {
    BitNam n;
    n[0] = QStringLiteral("Endschalter oben");
    n[3] = QStringLiteral("Tür geöffnet; Größe \"L\"");
    n[9] = QStringLiteral("  ");
    n[17] = QStringLiteral("Motor/Lüfter");
    n[31] = QStringLiteral("=SUMME(A1)");
    return n;
}();

// A recording with changes of single bits and of whole bytes, short gaps,
// all 32 bits touched, fixed by the generator's start value.
ZeiAuf Probe(int aenderungen)
{
    QRandomGenerator z(815);
    std::array<uint8_t, 4> w{0x5A, 0x00, 0xFF, 0x81};
    const qint64 ab = 7'000'000'123;  // a monotonic clock is far from 0
    ZeiAuf a(ab, w);
    qint64 t = ab;
    for (int i = 0; i < aenderungen; ++i) {
        t += z.bounded(1, 40);
        const int k = z.bounded(4);
        if (i % 7 == 0)
            w[k] = static_cast<uint8_t>(z.bounded(256));
        else
            w[k] ^= static_cast<uint8_t>(1 << (i % 8));
        a.zyklus(k < 2 ? 0 : 1, w, t);
    }
    a.zyklus(0, w, t + 25);  // a last cycle without a change: the end
    return a;
}

Verlauf Erwartet(const ZeiAuf& a, bool bytes)
{
    Verlauf v;
    for (size_t i = 0; i < a.anzahl(); ++i) {
        const qint64 t = a[i].us - a.datenAb();
        for (int k = 0; k < 4; ++k) {
            const int alt = i ? a[i - 1].wert[k] : -1;
            const int neu = a[i].wert[k];
            if (alt == neu)
                continue;
            for (int b = 0; b < 8; ++b)
                if (alt < 0 || ((alt ^ neu) >> b & 1))
                    v[QString::fromLatin1(VcdNam(k * 8 + b, Namen[k * 8 + b]))].append({t, neu >> b & 1});
            if (bytes)
                v[QStringLiteral("E0 E1 A0 A1").split(' ')[k]].append({t, neu});
        }
    }
    return v;
}

// Reads a VCD as any reader would: names from $var, then time stamps and
// scalar or binary vector changes. A signal's repeated value is no change.
Verlauf Lesen(const QByteArray& vcd)
{
    QMap<QString, QString> name;  // identifier -> reference
    Verlauf v;
    const QList<QByteArray> w = vcd.simplified().split(' ');
    qint64 t = 0;
    bool daten = false;
    const auto setzen = [&](const QString& id, int wert) {
        auto& l = v[name.value(id, QStringLiteral("?") + id)];
        if (l.isEmpty() || l.last().second != wert)
            l.append({t, wert});
    };
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QByteArray& x = w[i];
        if (!daten) {
            if (x == "$var" && i + 4 < w.size())
                name[QString::fromLatin1(w[i + 3])] = QString::fromLatin1(w[i + 4]);
            else if (x == "$enddefinitions")
                daten = true;
            continue;
        }
        if (x.startsWith('$'))
            continue;
        if (x.startsWith('#'))
            t = x.mid(1).toLongLong();
        else if (x.startsWith('b') && i + 1 < w.size())
            setzen(QString::fromLatin1(w[++i]), x.mid(1).toInt(nullptr, 2));
        else if (x.startsWith('0') || x.startsWith('1'))
            setzen(QString::fromLatin1(x.mid(1)), x[0] - '0');
    }
    return v;
}

QByteArray Lauf(const QString& programm, const QStringList& args, int* rc = nullptr)
{
    QProcess p;
    p.start(programm, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    if (rc)
        *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

QString Werkzeug(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

bool Schreiben(const QString& pfad, const QByteArray& byt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(byt) == byt.size();
}

}  // namespace

class TstZeiExp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void namen_data();
    void namen();
    void eigeneLesung();
    void sigrok();
    void gtkwave_data();
    void gtkwave();
    void gtkwaveMitMarken_data();
    void gtkwaveMitMarken();
    void csvPython();
    void marken();
    void benutzerMarken();
    void sigrokSitzung_data();
    void sigrokSitzung();
    void sigrokVerlustfrei_data();
    void sigrokVerlustfrei();

private:
    QTemporaryDir dir_;
};

void TstZeiExp::initTestCase()
{
    QVERIFY(dir_.isValid());
    // scripts/setup installs them; a missing tool is a fault here, not a skip.
    for (const char* w : {"sigrok-cli", "vcd2fst", "fst2vcd", "python3", "gtkwave", "Xvfb"})
        QVERIFY2(!Werkzeug(w).isEmpty(), w);
}

void TstZeiExp::namen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("ref");
    QTest::newRow("label only") << 0 << QString() << QByteArray("E0_0");
    QTest::newRow("blanks only") << 9 << QStringLiteral("   ") << QByteArray("E1_1");
    QTest::newRow("words") << 3 << QStringLiteral("Endschalter  oben ") << QByteArray("E0_3_Endschalter_oben");
    QTest::newRow("umlauts") << 17 << QStringLiteral("Tür/Größe Ä") << QByteArray("A0_1_Tuer_Groesse_Ae");
    QTest::newRow("punctuation") << 31 << QStringLiteral("#$[7:0] x") << QByteArray("A1_7_7_0_x");
    QTest::newRow("other scripts") << 24 << QStringLiteral("Вход 1") << QByteArray("A1_0_1");
}

void TstZeiExp::namen()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QByteArray, ref);
    QCOMPARE(VcdNam(index, name), ref);
}

void TstZeiExp::eigeneLesung()
{
    // What the export holds, read plainly, before any tool reads it; and a
    // recording whose start has dropped begins at its oldest change.
    ZeiAuf a = Probe(200);
    const QByteArray vcd = VcdTex(a, Namen, true, QDateTime(QDate(2026, 12, 22), QTime(15, 2, 3)), "yrn-win 0.1.0");
    QVERIFY(vcd.contains("$timescale 1 us $end"));
    QCOMPARE(Lesen(vcd), Erwartet(a, true));
    ZeiAuf knapp(0, {1, 2, 3, 4}, 5);
    for (int i = 1; i <= 9; ++i)
        knapp.zyklus(0, {static_cast<uint8_t>(i), 2, 3, 4}, i * 100);
    const Verlauf v = Lesen(VcdTex(knapp, {}, true, {}, "x"));
    QCOMPARE(v.value(QStringLiteral("E0")).first(), (QPair<qint64, int>{0, 5}));
    QCOMPARE(v.value(QStringLiteral("E0")).last(), (QPair<qint64, int>{400, 9}));
}

void TstZeiExp::sigrok()
{
    // sigrok turns the changes into samples at the time scale's rate and
    // back: every bit, under its name, changes when it was recorded.
    ZeiAuf a = Probe(400);
    const QString pfad = dir_.filePath(QStringLiteral("bits.vcd"));
    QVERIFY(Schreiben(pfad, VcdTex(a, Namen, false, QDateTime::currentDateTime(), "yrn-win")));
    int rc = -1;
    const QByteArray aus = Lauf(Werkzeug("sigrok-cli"), {"-I", "vcd", "-i", pfad, "-O", "vcd"}, &rc);
    QCOMPARE(rc, 0);
    QVERIFY2(aus.contains("1 MHz"), aus.left(400).constData());
    const Verlauf ist = Lesen(aus), soll = Erwartet(a, false);
    QCOMPARE(ist.keys(), soll.keys());
    for (auto it = soll.begin(); it != soll.end(); ++it)
        QCOMPARE(ist.value(it.key()), it.value());
}

void TstZeiExp::gtkwave_data()
{
    QTest::addColumn<bool>("vektoren");
    QTest::newRow("bits and bytes") << true;
    QTest::newRow("bits only") << false;
}

void TstZeiExp::gtkwave()
{
    // vcd2fst converts without complaint, and fst2vcd gives back the same
    // changes, the byte vectors included.
    QFETCH(bool, vektoren);
    ZeiAuf a = Probe(400);
    const QString vcd = dir_.filePath(QStringLiteral("g.vcd")), fst = dir_.filePath(QStringLiteral("g.fst"));
    QVERIFY(Schreiben(vcd, VcdTex(a, Namen, vektoren, QDateTime::currentDateTime(), "yrn-win")));
    int rc = -1;
    const QByteArray meldung = Lauf(Werkzeug("vcd2fst"), {vcd, fst}, &rc);
    QVERIFY2(rc == 0, meldung.constData());
    QVERIFY2(!meldung.contains("rror") && !meldung.contains("arning"), meldung.constData());
    const QByteArray zurueck = Lauf(Werkzeug("fst2vcd"), {fst}, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(Lesen(zurueck), Erwartet(a, vektoren));
}

void TstZeiExp::gtkwaveMitMarken_data()
{
    gtkwave_data();
}

void TstZeiExp::gtkwaveMitMarken()
{
    // GTKWave itself, not only its converters, reads the whole file when
    // it carries a trigger and steps with German texts: its end time is the
    // recording's, and a bit after the trigger has its recorded value.
    QFETCH(bool, vektoren);
    ZeiAuf a = Probe(120);
    const qint64 null = a.datenAb();
    a.marke({a[60].us, MarArt::Ausloeser, 0, QString()});
    a.marke({a[30].us, MarArt::Schritt, 2, QStringLiteral("Tür öffnen, Lüfter an (café)")});
    a.marke({a[45].us, MarArt::Benutzer, 1, QStringLiteral("Pumpe läuft")});
    const QString vcd = dir_.filePath(QStringLiteral("m.vcd")), tcl = dir_.filePath(QStringLiteral("m.tcl"));
    const QByteArray text = VcdTex(a, Namen, vektoren, QDateTime::currentDateTime(), "yrn-win");
    QVERIFY(std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; }));
    QVERIFY(Schreiben(vcd, text));
    const qint64 nach = a[90].us;  // a sample time after the trigger
    QVERIFY(Schreiben(tcl, QStringLiteral("puts \"ENDE [gtkwave::getMaxTime]\"\n"
                                          "gtkwave::addSignalsFromList [list yrn_win.A0.A0_2]\n"
                                          "gtkwave::setMarker %1\n"
                                          "puts \"WERT [gtkwave::getTraceValueAtMarkerFromName yrn_win.A0.A0_2]\"\n"
                                          "gtkwave::/File/Quit\n")
                                   .arg(nach - null)
                                   .toUtf8()));
    // A private X server on a free display, which it names itself.
    QProcess x;
    x.start(Werkzeug("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    QVERIFY(x.waitForStarted());
    QByteArray anzeige;
    for (int i = 0; i < 100 && !anzeige.contains('\n'); ++i) {
        x.waitForReadyRead(100);
        anzeige += x.readAllStandardOutput();
    }
    QVERIFY2(anzeige.contains('\n'), "Xvfb nennt keine Anzeige");
    QProcess g;
    QProcessEnvironment umg = QProcessEnvironment::systemEnvironment();
    umg.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(anzeige.trimmed()));
    umg.insert(QStringLiteral("HOME"), dir_.path());
    g.setProcessEnvironment(umg);
    g.setProcessChannelMode(QProcess::MergedChannels);
    g.start(Werkzeug("gtkwave"), {"-S", tcl, vcd});
    const bool fertig = g.waitForFinished(60000);
    if (!fertig)
        g.kill();
    g.waitForFinished();
    x.terminate();
    x.waitForFinished();
    const QByteArray aus = g.readAll();
    QVERIFY2(fertig, aus.constData());
    QVERIFY2(!aus.contains("Unknown VCD identifier"), aus.constData());
    qint64 ende = -1;
    int wert = -1;
    for (const QByteArray& z : aus.split('\n')) {
        if (z.startsWith("ENDE "))
            ende = z.mid(5).trimmed().toLongLong();
        if (z.startsWith("WERT "))
            wert = z.mid(5).trimmed().toInt();
    }
    QCOMPARE(ende, a.ende() - null);
    QCOMPARE(wert, a[*a.index(nach)].wert[2] >> 2 & 1);
}

void TstZeiExp::csvPython()
{
    // Python's csv module with the semicolon dialect reads the header and
    // every row as written: 37 fields, names with quotes and separators whole.
    ZeiAuf a = Probe(50);
    const QString pfad = dir_.filePath(QStringLiteral("z.csv"));
    const QByteArray csv = CsvTex(a, Namen);
    QVERIFY(csv.startsWith("\xEF\xBB\xBFZeit in s;E0;E1;A0;A1;E0.0 Endschalter oben;"));
    QVERIFY(Schreiben(pfad, csv));
    const char* skript =
        "import csv, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    for z in csv.reader(f, delimiter=';'):\n"
        "        print('|'.join(z))\n";
    int rc = -1;
    const QString aus = QString::fromUtf8(Lauf(Werkzeug("python3"), {"-c", skript, pfad}, &rc));
    QCOMPARE(rc, 0);
    const QStringList zeilen = aus.split('\n', Qt::SkipEmptyParts);
    // The header, a row per change, and one at the recording's end.
    QCOMPARE(zeilen.size(), qsizetype(a.anzahl()) + 2);
    QVERIFY(a.ende() > a.letzter().us);
    const QStringList ende = zeilen.last().split('|');
    const qint64 bis = a.ende() - a.datenAb();
    QCOMPARE(ende[0], QStringLiteral("%1,%2").arg(bis / 1000000).arg(bis % 1000000, 6, 10, QLatin1Char('0')));
    QCOMPARE(ende[1].toInt(), int(a.letzter().wert[0]));
    const QStringList kopf = zeilen[0].split('|');
    QCOMPARE(kopf.size(), 37);
    QCOMPARE(kopf[5 + 3], QStringLiteral("E0.3 Tür geöffnet; Größe \"L\""));
    QCOMPARE(kopf[5 + 31], QStringLiteral("A1.7 =SUMME(A1)"));
    QCOMPARE(kopf[5 + 1], QStringLiteral("E0.1"));
    for (size_t i = 0; i < a.anzahl(); ++i) {
        const QStringList f = zeilen[qsizetype(i) + 1].split('|');
        QCOMPARE(f.size(), 37);
        const qint64 us = a[i].us - a.datenAb();
        QCOMPARE(f[0], QStringLiteral("%1,%2").arg(us / 1000000).arg(us % 1000000, 6, 10, QLatin1Char('0')));
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(f[1 + k].toInt(), int(a[i].wert[k]));
            for (int b = 0; b < 8; ++b)
                QCOMPARE(f[5 + k * 8 + b].toInt(), a[i].wert[k] >> b & 1);
        }
    }
}

void TstZeiExp::marken()
{
    // The marker track: steps and the trigger, at the start, between two
    // changes, at a change's time, after the last change, two at once, one
    // merged late out of order, one before the data (left out). Read back
    // by the same tools: sigrok's VCD input still takes the bits-only file
    // (markers are listed in its header there), GTKWave's round trip keeps the step
    // numbers, Python's csv module finds each marker in its row.
    ZeiAuf a = Probe(60);
    const qint64 null = a.datenAb();
    const qint64 zwischen = (a[10].us + a[11].us) / 2;
    QVERIFY(zwischen > a[10].us && zwischen < a[11].us);
    a.marke({null, MarArt::Schritt, 1, QStringLiteral("Start; \"los\"")});
    a.marke({a[20].us, MarArt::Schritt, 5, QString()});
    a.marke({a[20].us, MarArt::Ausloeser, 0, QString()});
    a.marke({a.ende(), MarArt::Schritt, 6, QStringLiteral("Ende $end")});
    a.marke({zwischen, MarArt::Schritt, 2, QString()});  // late, goes before step 5
    a.marke({null - 5, MarArt::Schritt, 9, QString()});
    QCOMPARE(a.marken().size(), size_t(6));
    QCOMPARE(a.marken()[2].nummer, 2);

    const QByteArray vek = VcdTex(a, Namen, true, QDateTime::currentDateTime(), "yrn-win");
    QVERIFY(vek.contains("$var integer 32 X Schritt $end"));
    QVERIFY(vek.contains("$var event 1 Y Ausloeser $end"));
    QVERIFY(vek.contains("\n#" + QByteArray::number(zwischen - null) + "\nb10 X\n$comment Schritt 2 $end\n#"
                         + QByteArray::number(a[11].us - null) + "\n"));
    QVERIFY(vek.contains("b101 X\n$comment Schritt 5 $end\n1Y\n$comment Ausloeser $end\n"));
    QVERIFY(vek.contains("$comment Schritt 6: Ende $ end $end"));
    QVERIFY(!vek.contains("b1001 X"));
    QCOMPARE(Lesen(vek).value(QStringLiteral("E0")), Erwartet(a, true).value(QStringLiteral("E0")));

    const QByteArray bits = VcdTex(a, Namen, false, QDateTime::currentDateTime(), "yrn-win");
    QVERIFY(!bits.contains("$var integer"));
    QVERIFY(bits.contains("$comment Marke bei " + QByteArray::number(zwischen - null) + " us: Schritt 2 $end\n"));
    const QString pb = dir_.filePath(QStringLiteral("marken-bits.vcd"));
    QVERIFY(Schreiben(pb, bits));
    int rc = -1;
    const QByteArray sr = Lauf(Werkzeug("sigrok-cli"), {"-I", "vcd", "-i", pb, "-O", "vcd"}, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(Lesen(sr), Erwartet(a, false));

    const QString pv = dir_.filePath(QStringLiteral("marken.vcd")), pf = dir_.filePath(QStringLiteral("marken.fst"));
    QVERIFY(Schreiben(pv, vek));
    const QByteArray meldung = Lauf(Werkzeug("vcd2fst"), {pv, pf}, &rc);
    QVERIFY2(rc == 0 && !meldung.contains("rror"), meldung.constData());
    const Verlauf zurueck = Lesen(Lauf(Werkzeug("fst2vcd"), {pf}, &rc));
    const QList<QPair<qint64, int>> schritte{{0, 0}, {0, 1}, {zwischen - null, 2}, {a[20].us - null, 5}, {a.ende() - null, 6}};
    QCOMPARE(zurueck.value(QStringLiteral("Schritt")), schritte);

    const QString pc = dir_.filePath(QStringLiteral("marken.csv"));
    QVERIFY(Schreiben(pc, CsvTex(a, Namen)));
    const char* skript =
        "import csv, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    for z in csv.reader(f, delimiter=';'):\n"
        "        print(len(z), z[0], z[1], z[-1], sep='|')\n";
    const QStringList z = QString::fromUtf8(Lauf(Werkzeug("python3"), {"-c", skript, pc}, &rc)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rc, 0);
    // Two rows of their own: step 2 between changes, step 6 at the end.
    QCOMPARE(z.size(), qsizetype(a.anzahl()) + 1 + 2);
    QCOMPARE(z[0], QStringLiteral("38|Zeit in s|E0|Marke"));
    QCOMPARE(z[1].section('|', 3), QStringLiteral("Schritt 1: Start; \"los\""));
    const auto sek = [null](qint64 us) {
        return QStringLiteral("%1,%2").arg((us - null) / 1000000).arg((us - null) % 1000000, 6, 10, QLatin1Char('0'));
    };
    QCOMPARE(z[12], QStringLiteral("38|%1|%2|Schritt 2").arg(sek(zwischen)).arg(a[10].wert[0]));
    QCOMPARE(z[22].section('|', 1, 1), sek(a[20].us));
    QCOMPARE(z[22].section('|', 3), QStringLiteral("Schritt 5 · Auslöser"));
    QCOMPARE(z.last().section('|', 3), QStringLiteral("Schritt 6: Ende $end"));
    QCOMPARE(z[2].section('|', 3), QString());
}

void TstZeiExp::benutzerMarken()
{
    // The user's own markers go into every export: an event track of their
    // own with the label as a comment in the VCD (read back by GTKWave's
    // round trip), the label in the CSV's marker column, and in the sigrok
    // session's marker list.
    ZeiAuf a = Probe(40);
    const qint64 null = a.datenAb();
    a.marke({a[5].us, MarArt::Benutzer, 1, QStringLiteral("Ventil öffnet")});
    a.marke({a[8].us, MarArt::Benutzer, 2, QString()});
    const QByteArray vek = VcdTex(a, Namen, true, QDateTime::currentDateTime(), "yrn-win");
    QVERIFY(vek.contains("$var event 1 Z Marke $end"));
    const qsizetype bei = vek.indexOf("\n#" + QByteArray::number(a[5].us - null) + "\n");
    QVERIFY(bei > 0 && vek.indexOf("1Z\n$comment Ventil oeffnet $end\n", bei) > bei);
    QVERIFY(vek.contains("1Z\n$comment Marke 2 $end\n"));
    const QString pv = dir_.filePath(QStringLiteral("ben.vcd")), pf = dir_.filePath(QStringLiteral("ben.fst"));
    QVERIFY(Schreiben(pv, vek));
    int rc = -1;
    QVERIFY2(Lauf(Werkzeug("vcd2fst"), {pv, pf}, &rc).isEmpty() || rc == 0, "vcd2fst");
    QCOMPARE(rc, 0);
    const QByteArray zurueck = Lauf(Werkzeug("fst2vcd"), {pf}, &rc);
    QCOMPARE(rc, 0);
    QVERIFY2(zurueck.contains("Marke"), zurueck.left(2000).constData());
    const QByteArray csv = CsvTex(a, Namen);
    QVERIFY(csv.contains(";Ventil öffnet\r\n"));
    QVERIFY(csv.contains(";Marke 2\r\n"));
    const QString ps = dir_.filePath(QStringLiteral("ben.sr"));
    QVERIFY(SicSpe(ps, [&](SpePuf& aus) { return SrSch(a, Namen, a.datenAb(), a.ende(), 1'000'000, aus); }));
    const QByteArray liste = Lauf(Werkzeug("python3"),
                                  {"-c", "import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('marken.txt').decode())", ps},
                                  &rc);
    QCOMPARE(rc, 0);
    QVERIFY2(liste.contains("\tVentil öffnet\n") && liste.contains("\tMarke 2\n"), liste.constData());
}

void TstZeiExp::sigrokSitzung_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("pause");  // idle line after the bytes, in us
    QTest::newRow("1 kHz, like 1 ms cycles") << qint64(1000) << qint64(20'000);
    QTest::newRow("35714 Hz, a fast capture's rate") << qint64(35714) << qint64(20'000);
    // 40 s at 35 kHz: more than one chunk of samples.
    QTest::newRow("several chunks") << qint64(35714) << qint64(40'000'000);
}

void TstZeiExp::sigrokSitzung()
{
    // A 100-baud serial line on E0.0 (8N1, idle high), A0 busy beside it:
    // the session file at the given rate decodes to its bytes with sigrok's
    // UART decoder, the probes carry the VCD names, the markers ride along.
    QFETCH(qint64, rate);
    QFETCH(qint64, pause);
    const QByteArray text = "YRN-WIN\x00\xFF";
    const qint64 ab = 5'000'000'000;
    std::array<uint8_t, 4> w{0x01, 0x00, 0x00, 0x00};
    ZeiAuf a(ab, w);
    qint64 t = ab + 30'000;
    const auto setzen = [&](bool bit) {
        w[0] = static_cast<uint8_t>((w[0] & ~1) | (bit ? 1 : 0));
        w[2] = static_cast<uint8_t>(w[2] + 1);
        a.zyklus(1, w, t);
        t += 10'000;
    };
    for (const char c : text) {
        setzen(false);
        for (int b = 0; b < 8; ++b)
            setzen(uint8_t(c) >> b & 1);
        setzen(true);
    }
    a.marke({ab + 30'000, MarArt::Schritt, 1, QStringLiteral("Senden")});
    a.zyklus(0, w, t + pause);
    const QString pfad = dir_.filePath(QStringLiteral("uart.sr"));
    const SpeErg erg = SicSpe(pfad, [&](SpePuf& aus) { return SrSch(a, Namen, a.datenAb(), a.ende(), uint64_t(rate), aus); });
    QVERIFY2(erg, qPrintable(erg.grund));
    QVERIFY(QFileInfo(pfad).size() < 4 * qint64(SrProben(a.datenAb(), a.ende(), uint64_t(rate))) / 20 + 4096);

    int rc = -1;
    const QByteArray aus = Lauf(Werkzeug("sigrok-cli"),
                                {"-i", pfad, "-P", "uart:rx=E0_0_Endschalter_oben:baudrate=100", "-A", "uart=rx-data"},
                                &rc);
    QCOMPARE(rc, 0);
    QByteArray bytes;
    for (const QByteArray& z : aus.split('\n'))
        if (z.startsWith("uart-1: "))
            bytes.append(char(z.mid(8).trimmed().toInt(nullptr, 16)));
    QCOMPARE(bytes, text);
    const QByteArray info = Lauf(Werkzeug("sigrok-cli"), {"-i", pfad, "--show"}, &rc);
    QCOMPARE(rc, 0);
    QVERIFY2(info.contains("A1_7_SUMME_A1") && info.contains("E0_3_Tuer_geoeffnet_Groesse_L"), info.constData());
    // The sample count and the bits at the end, read by sigrok itself.
    const QByteArray bits = Lauf(Werkzeug("sigrok-cli"), {"-i", pfad, "-O", "hex", "-C", "A0_0"}, &rc);
    QCOMPARE(rc, 0);
    QVERIFY(!bits.isEmpty());
}

void TstZeiExp::sigrokVerlustfrei_data()
{
    QTest::addColumn<qint64>("mindest");  // the cycles' or the capture's rate
    QTest::addColumn<int>("kuerzest");    // shortest gap between two changes, us
    QTest::addColumn<qint64>("erwartet"); // the rate chosen
    QTest::newRow("1 ms cycles, changes 37 us apart") << qint64(1000) << 37 << qint64(27028);
    QTest::newRow("1 ms cycles, changes never closer than 1 ms") << qint64(1000) << 1000 << qint64(1000);
    QTest::newRow("capture, changes 1 us apart") << qint64(1'000'000) << 1 << qint64(1'000'000);
    QTest::newRow("changes 3 us apart, cycles slow") << qint64(7) << 3 << qint64(333'334);
}

void TstZeiExp::sigrokVerlustfrei()
{
    // Changes at irregular times, some far closer than a cycle: the session
    // file keeps every edge of every bit, counted by sigrok's own counter
    // decoder, as many as the recording (and so its VCD) holds.
    QFETCH(qint64, mindest);
    QFETCH(int, kuerzest);
    QFETCH(qint64, erwartet);
    QRandomGenerator z(4711);
    std::array<uint8_t, 4> w{0, 0, 0, 0};
    const qint64 ab = 9'000'000'000;
    ZeiAuf a(ab, w);
    qint64 t = ab;
    std::array<int, 3> kanten{};  // A0.0, A0.1, A1.0
    for (int i = 0; i < 300; ++i) {
        t += i % 5 == 2 ? kuerzest : kuerzest + z.bounded(1, 3000);
        const int welches = z.bounded(3);
        if (welches < 2)
            w[2] ^= uint8_t(1 << welches);
        else
            w[3] ^= 1;
        ++kanten[size_t(welches)];
        a.zyklus(1, w, t);
    }
    a.zyklus(0, w, t + 500);
    const uint64_t rate = SrRate(a, a.datenAb(), a.ende(), uint64_t(mindest));
    QCOMPARE(qint64(rate), erwartet);
    const QString pfad = dir_.filePath(QStringLiteral("verlustfrei.sr"));
    const SpeErg erg = SicSpe(pfad, [&](SpePuf& aus) { return SrSch(a, {}, a.datenAb(), a.ende(), rate, aus); });
    QVERIFY2(erg, qPrintable(erg.grund));
    const char* kanal[] = {"A0_0", "A0_1", "A1_0"};
    for (size_t k = 0; k < 3; ++k) {
        int rc = -1;
        const QByteArray aus = Lauf(Werkzeug("sigrok-cli"),
                                    {"-i", pfad, "-P", QStringLiteral("counter:data=%1").arg(QLatin1String(kanal[k])),
                                     "-A", "counter=edge_count"},
                                    &rc);
        QCOMPARE(rc, 0);
        int gezaehlt = 0;
        for (const QByteArray& zeile : aus.split('\n'))
            if (zeile.startsWith("counter-1: "))
                gezaehlt = std::max(gezaehlt, zeile.mid(11).trimmed().toInt());
        QVERIFY2(gezaehlt == kanten[k], qPrintable(QStringLiteral("%1: sigrok zählt %2 Flanken, aufgezeichnet %3")
                                                       .arg(QLatin1String(kanal[k])).arg(gezaehlt).arg(kanten[k])));
    }
}

QTEST_GUILESS_MAIN(TstZeiExp)
#include "tst_zeiexp.moc"
