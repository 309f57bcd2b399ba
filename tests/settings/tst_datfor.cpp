// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file format and the file access below the file manager.
#include "settings/DatFor.h"
#include "settings/DatZug.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

QString Bla(int n) { return QString(n, u' '); }

QByteArray Lat(const QString& s)
{
    return DatByt(s).value_or(QByteArray()).chopped(2);
}

// The file as saved: the text and the final CR LF.
QByteArray ProEinDat(const QString& adr, const QString& ein, const QString& aus, const QString& te,
                     const QString& ta)
{
    return DatByt(ProEinTexBau(adr, ein, aus, te, ta)).value();
}

KanNamen LeeNam() { return {}; }

// Delivers its bytes a few at a time, then fails as a broken disk would.
class FehGer final : public QIODevice {
public:
    explicit FehGer(QByteArray daten) : daten_(std::move(daten)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* ziel, qint64 max) override
    {
        const qint64 n = std::min({max, qint64(7), qint64(daten_.size()) - pos_});
        if (n <= 0)
            return -1;
        memcpy(ziel, daten_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray daten_;
    qint64 pos_ = 0;
};

// False when the file could not be written; the caller checks.
bool Schreiben(const QString& pfa, const QByteArray& byt)
{
    QFile f(pfa);
    return f.open(QIODevice::WriteOnly) && f.write(byt) == byt.size();
}

}  // namespace

class TstDatFor : public QObject {
    Q_OBJECT
private slots:
    void zeiAuf_data()
    {
        QTest::addColumn<QString>("ein");
        QTest::addColumn<QString>("aus");
        QTest::newRow("leer") << "" << Bla(48) + "\r\n";
        QTest::newRow("kurz") << "0378" << "0378" + Bla(44) + "\r\n";
        QTest::newRow("Blanks bleiben") << " a " << " a " + Bla(45) + "\r\n";
        QTest::newRow("genau 48") << QString(48, u'x') << QString(48, u'x') + "\r\n";
        QTest::newRow("länger") << QString(50, u'x') << QString(50, u'x') + "\r\n";
    }
    void zeiAuf()
    {
        QFETCH(QString, ein);
        ZeiAuf(ein);
        QFETCH(QString, aus);
        QCOMPARE(ein, aus);
    }

    void programmEinstellungenByteGenau()
    {
        const QByteArray dat = ProEinDat("0378", "0", "0", "1", "1");
        QCOMPARE(dat.size(), 512);
        const QList<QByteArray> zei = dat.split('\n');
        QCOMPARE(zei.size(), 17);  // 16 lines, nothing after the last line end
        QVERIFY(zei.last().isEmpty());
        const QStringList kopf = {
            "[Adresse der parallelen Schnittstelle]", "[Automatikbetrieb für den Eingangskanal]",
            "[Automatikbetrieb für den Ausgangskanal]", "[Zeitintervall Eingangskanal Automatik]",
            "[Zeitintervall Ausgangskanal Automatik]"};
        const QStringList wer = {"0378", "0", "0", "1", "1"};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(zei[3 * k], Lat(kopf[k]) + QByteArray(48 - kopf[k].size(), ' ') + '\r');
            QCOMPARE(zei[3 * k + 1], Lat(wer[k]) + QByteArray(48 - wer[k].size(), ' ') + '\r');
            QCOMPARE(zei[3 * k + 2], QByteArray("\r"));
        }
        QCOMPARE(zei[15], QByteArray("\r"));
        QCOMPARE(zei[1], "0378" + QByteArray(44, ' ') + '\r');
        // "für" is stored in Windows-1252: the ü is the single byte 0xFC.
        QCOMPARE(zei[3].mid(0, 21), QByteArray("[Automatikbetrieb f\xFCr"));
    }

    void programmEinstellungenLesen_data()
    {
        QTest::addColumn<QStringList>("wer");
        QTest::addColumn<QStringList>("gel");
        QTest::newRow("Vorgabe") << QStringList{"0378", "0", "0", "1", "1"}
                                 << QStringList{"0378", "0", "0", "1   ", "1   "};
        QTest::newRow("vierstellig") << QStringList{"03BC", "1", "0", "6000", "250"}
                                     << QStringList{"03BC", "1", "0", "6000", "250 "};
    }
    void programmEinstellungenLesen()
    {
        QFETCH(QStringList, wer);
        const QString tex = DatBytTex(ProEinDat(wer[0], wer[1], wer[2], wer[3], wer[4]));
        const ProEinFel fel = ProEinFelLes(tex);
        QFETCH(QStringList, gel);
        QCOMPARE((QStringList{fel.AdrParSch, fel.EinAutWer, fel.AusAutWer, fel.TimEinWer,
                              fel.TimAusWer}),
                 gel);
        QCOMPARE(WerZah(fel.TimEinWer), std::optional<int16_t>(wer[3].toShort()));
    }

    void leereKanalBelegung()
    {
        const KanBelErg erg = KanBelBau(LeeNam());
        QCOMPARE(erg.feh, KanBelFeh::Kein);
        const QByteArray dat = DatByt(erg.KanBelGes).value();
        QCOMPARE(dat.size(), 1802);
        QVERIFY(dat.endsWith("\r\n\r\n"));
        const QList<QByteArray> zei = dat.chopped(3).split('\n');
        QCOMPARE(zei.size(), 36);
        const QStringList kopf = {"[Eingangskanal 0]", "[Eingangskanal 1]", "[Ausgangskanal 0]",
                                  "[Ausgangskanal 1]"};
        const QStringList vor = {"E0.", "E1.", "A0.", "A1."};
        for (int b = 0; b < 4; ++b) {
            QCOMPARE(zei[9 * b], Lat(kopf[b]) + QByteArray(48 - kopf[b].size(), ' ') + '\r');
            for (int i = 0; i < 8; ++i)
                QCOMPARE(zei[9 * b + 1 + i],
                         Lat(vor[b]) + QByteArray::number(i) + " = " + QByteArray(41, ' ') + '\r');
        }
        QCOMPARE(erg.KanBelGes, erg.KanBel[0] + erg.KanBel[1] + erg.KanBel[2] + erg.KanBel[3]);
    }

    void namenZurueckLesen_data()
    {
        QTest::addColumn<QString>("nam");
        QTest::addColumn<QString>("gel");
        QTest::newRow("41 Zeichen") << QString(40, u'n') + "Z" << QString(40, u'n');
        QTest::newRow("kurz") << "Taster S1" << "Taster S1" + Bla(31);
        QTest::newRow("Umlaute, Blanks") << " Lüfter ÄÖÜß € " << " Lüfter ÄÖÜß € " + Bla(25);
        QTest::newRow("leer") << "" << Bla(40);
    }
    void namenZurueckLesen()
    {
        QFETCH(QString, nam);
        QFETCH(QString, gel);
        for (int b = 0; b < 4; ++b) {
            for (int i : {0, 7}) {
                KanNamen namen = LeeNam();
                namen[b][i] = nam;
                const QString tex = DatBytTex(DatByt(KanBelBau(namen).KanBelGes).value());
                QCOMPARE(KanNamLes(tex, b, i), gel);
                QCOMPARE(KanNamLes(tex, b, (i + 1) % 8), Bla(40));
            }
        }
    }

    // Names read back keep the blanks that filled their line; saving them
    // again gives the same bytes.
    void ladenSpeichernRundlauf()
    {
        KanNamen namen;
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i)
                namen[b][i] = QStringLiteral("Bit %1.%2 für Ventil ").arg(b).arg(i);
        const QByteArray erst = DatByt(KanBelBau(namen).KanBelGes).value();
        KanNamen gelesen;
        const QString tex = DatBytTex(erst);
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i)
                gelesen[b][i] = KanNamLes(tex, b, i);
        QCOMPARE(gelesen[2][5].size(), 40);
        QCOMPARE(DatByt(KanBelBau(gelesen).KanBelGes).value(), erst);
    }

    void kanalBelegungAbgelehnt_data()
    {
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("nam");
        QTest::addColumn<int>("feh");
        QTest::addColumn<QString>("zei");
        QTest::addColumn<QString>("fal");
        const auto zuLang = int(KanBelFeh::ZuLang);
        const auto nicht = int(KanBelFeh::NichtDarst);
        QTest::newRow("42 Zeichen") << 2 << 3 << QString(42, u'x') << zuLang
                                    << "A0.3 = " + QString(42, u'x') << "";
        QTest::newRow("Pfeil") << 0 << 0 << "Motor → an" << nicht << "E0.0 = Motor → an" << "→";
        QTest::newRow("Chinesisch") << 3 << 7 << "电机电机" << nicht << "A1.7 = 电机电机" << "电机";
        QTest::newRow("Emoji") << 1 << 2 << "a😀" << nicht << "E1.2 = a😀" << "😀";
        QTest::newRow("Zeilenumbruch") << 1 << 0 << "a\r\nb" << nicht << "E1.0 = a\r\nb" << "\r\n";
    }
    void kanalBelegungAbgelehnt()
    {
        QFETCH(int, b);
        QFETCH(int, i);
        KanNamen namen = LeeNam();
        QFETCH(QString, nam);
        namen[size_t(b)][size_t(i)] = nam;
        const KanBelErg erg = KanBelBau(namen);
        QFETCH(int, feh);
        QCOMPARE(int(erg.feh), feh);
        QFETCH(QString, zei);
        QCOMPARE(erg.TexZei, zei);
        QFETCH(QString, fal);
        QCOMPARE(erg.falZei, fal);
        QVERIFY(erg.KanBelGes.isEmpty());
    }

    void zeilenEnden_data()
    {
        QTest::addColumn<QByteArray>("byt");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n\r\nef\r\n");
        QTest::newRow("LF") << QByteArray("ab\ncd\n\nef\n");
        QTest::newRow("CR") << QByteArray("ab\rcd\r\ref\r");
        QTest::newRow("gemischt, ohne letztes Ende") << QByteArray("ab\rcd\n\r\nef");
    }
    void zeilenEnden()
    {
        QFETCH(QByteArray, byt);
        QCOMPARE(DatBytTex(byt), QStringLiteral("abcdef"));
    }

    void fremdeBytes()
    {
        QByteArray byt;
        for (int k = 0; k < 256; ++k)
            if (k != '\r' && k != '\n')
                byt += char(k);
        const QString tex = DatBytTex(byt);
        QCOMPARE(tex.size(), 254);  // one character per byte, NUL included
        QCOMPARE(tex[0], QChar(0));
        QCOMPARE(tex[0x80 - 2], QChar(0x20AC));
        QCOMPARE(tex[0xFC - 2], QChar(u'ü'));
        // Junk of any length reads and yields at most 40 characters a name.
        QCOMPARE(KanNamLes(tex, 0, 0), tex.mid(55, 40));
        QCOMPARE(KanNamLes(tex, 0, 5), QString());
    }

    void teilText_data()
    {
        QTest::addColumn<QString>("tex");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("anz");
        QTest::addColumn<QString>("aus");
        QTest::newRow("mitten") << "abcdef" << 2 << 3 << "bcd";
        QTest::newRow("kürzer") << "abcdef" << 5 << 4 << "ef";
        QTest::newRow("dahinter") << "abc" << 4 << 2 << "";
        QTest::newRow("weit dahinter") << "abc" << 1352 << 40 << "";
        QTest::newRow("leer") << "" << 1 << 1 << "";
    }
    void teilText()
    {
        QFETCH(QString, tex);
        QFETCH(int, start);
        QFETCH(int, anz);
        QFETCH(QString, aus);
        QCOMPARE(TeiTex(tex, start, anz), aus);
    }

    void namenPositionen()
    {
        // Every character position marked by its own value: the start of a
        // name tells its position in the joined text.
        QString tex;
        for (int k = 1; k <= 1800; ++k)
            tex += QChar(0x100 + k);
        const int anf[4] = {56, 488, 920, 1352};
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 8; ++i) {
                const QString nam = KanNamLes(tex, b, i);
                QCOMPARE(nam.size(), 40);
                QCOMPARE(nam[0].unicode() - 0x100, anf[b] + 48 * i);
            }
        // A text that ends early gives a shorter last name and then none.
        const QString kurz = tex.left(56 + 48 + 9);
        QCOMPARE(KanNamLes(kurz, 0, 1).size(), 10);
        QCOMPARE(KanNamLes(kurz, 0, 2), QString());
    }

    void zahlLesen_data()
    {
        QTest::addColumn<QString>("tex");
        QTest::addColumn<int>("wert");  // -99999 = refused
        QTest::newRow("Blanks außen") << " 12 " << 12;
        QTest::newRow("Blank innen") << "1 2" << 12;
        QTest::newRow("negativ") << "-3" << -3;
        QTest::newRow("Vorzeichen, Blank") << "- 3" << -3;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("halb zur geraden 2") << "2.5" << 2;
        QTest::newRow("halb zur geraden 4") << "3.5" << 4;
        QTest::newRow("minus halb") << "-0.5" << 0;
        QTest::newRow("nur Nachkomma") << ".6" << 1;
        QTest::newRow("über halb") << "2.51" << 3;
        QTest::newRow("Buchstabe") << "E" << 0;
        QTest::newRow("leer") << "" << 0;
        QTest::newRow("Blanks") << "    " << 0;
        QTest::newRow("Rest ignoriert") << "12ab" << 12;
        QTest::newRow("zweiter Punkt") << "1.2.3" << 1;
        QTest::newRow("Komma") << "2,7" << 2;
        QTest::newRow("Tab, LF") << "\t6\n0" << 60;
        QTest::newRow("Exponent") << "1E3" << 1000;
        QTest::newRow("Exponent D, negativ") << "25d-1" << 2;
        QTest::newRow("Exponent ohne Ziffer") << "2E" << 2;
        QTest::newRow("Hex-Präfix") << "&H10" << 0;
        QTest::newRow("größte") << "32767" << 32767;
        QTest::newRow("kleinste") << "-32768" << -32768;
        QTest::newRow("gerundet zu groß") << "32767.5" << -99999;
        QTest::newRow("gerundet kleinste") << "-32768.5" << -32768;
        QTest::newRow("zu groß") << "40000" << -99999;
        QTest::newRow("zu klein") << "-40000" << -99999;
        QTest::newRow("riesig") << QString(400, u'9') << -99999;
        QTest::newRow("riesiger Exponent") << "1E999999999999" << -99999;
        QTest::newRow("winzig") << "1E-999999999999" << 0;
        QTest::newRow("Nullen") << "0000000000000000000000000000007" << 7;
        QTest::newRow("Nullen nach Punkt") << "0." + QString(400, u'0') + "1E401" << 1;
    }
    void zahlLesen()
    {
        QFETCH(QString, tex);
        QFETCH(int, wert);
        const std::optional<int16_t> z = WerZah(tex);
        if (wert == -99999)
            QVERIFY(!z.has_value());
        else
            QCOMPARE(z, std::optional<int16_t>(int16_t(wert)));
    }

    void pfade_data()
    {
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("nam");
        QTest::addColumn<QString>("pfa");
        QTest::addColumn<QString>("anz");
        QTest::newRow("Wurzel") << "/" << "X.INI" << "/X.INI" << "/X.INI";
        QTest::newRow("Präfix") << "/home/Anna" << "" << "/home/Anna/" << "/home/Anna/";
        QTest::newRow("32 Zeichen") << "/home/anna/abcdefgh" << "ABCDEFGH.INI"
                                    << "/home/anna/abcdefgh/ABCDEFGH.INI"
                                    << " / ... abcdefgh/ABCDEFGH.INI";
        QTest::newRow("genau 31") << "/home/anna/abcdefg" << "ABCDEFGH.INI"
                                  << "/home/anna/abcdefg/ABCDEFGH.INI"
                                  << "/home/anna/abcdefg/ABCDEFGH.INI";
    }
    void pfade()
    {
        QFETCH(QString, pfa);
        QFETCH(QString, ver);
        QFETCH(QString, nam);
        QCOMPARE(PfaVer(ver, nam), pfa);
        QFETCH(QString, anz);
        QCOMPARE(PfaKur(pfa), anz);
    }

    void dateienOhneGrossKlein()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString v = tmp.path();
        for (const char* n : {"test.ini", "B.INI", "c.Ini", "d.txt", "e.ini.bak"})
            QVERIFY(Schreiben(PfaVer(v, n), "x"));
        QVERIFY(QDir(v).mkdir("sub.ini"));
        QCOMPARE(IniDat(v), (QStringList{"B.INI", "c.Ini", "test.ini"}));
        QCOMPARE(DatFin(v, "TEST.INI"), PfaVer(v, "test.ini"));
        QCOMPARE(DatFin(v, "b.ini"), PfaVer(v, "B.INI"));
        QCOMPARE(DatFin(v, "NEU.INI"), PfaVer(v, "NEU.INI"));
        QVERIFY(Schreiben(PfaVer(v, "TEST.INI"), "y"));  // the exact name wins
        QCOMPARE(DatFin(v, "TEST.INI"), PfaVer(v, "TEST.INI"));
    }

    void dateiLesen()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QString tex = "alt";
        QVERIFY(!EinDatLes(PfaVer(tmp.path(), "FEHLT.INI"), tex));
        QVERIFY(tex.isEmpty());
        QVERIFY(!EinDatLes(tmp.path(), tex));  // a directory
        const QString fifo = PfaVer(tmp.path(), "FIFO.INI");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!EinDatLes(fifo, tex));  // and does not wait for a writer

        // A read that fails keeps the lines that were complete before it.
        FehGer ger("E0.0 = a\r\nE0.1 = b\nE0.2 = hal");
        QVERIFY(!EinDatLes(ger, tex));
        QCOMPARE(tex, QStringLiteral("E0.0 = aE0.1 = b"));

        // A huge file reads up to the cap, without line ends.
        const QString gro = PfaVer(tmp.path(), "GROSS.INI");
        const QByteArray zei = QByteArray(48, 'a') + "\r\n";
        QVERIFY(Schreiben(gro, zei.repeated(3 * 1024 * 1024 / 50)));
        QVERIFY(EinDatLes(gro, tex));
        QVERIFY(tex.size() <= DatLesMax);
        QVERIFY(tex.size() > DatLesMax * 9 / 10);
        QVERIFY(!tex.contains(u'\r'));
    }

    void dateiSchreiben()
    {
        // Writing itself is the shared checked save (tst_sicspe); what the
        // format cannot hold never reaches it.
        QVERIFY(!DatByt(QStringLiteral("→")).has_value());
    }
};

QTEST_GUILESS_MAIN(TstDatFor)
#include "tst_datfor.moc"
