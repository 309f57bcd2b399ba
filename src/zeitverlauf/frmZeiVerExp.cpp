// SPDX-License-Identifier: GPL-3.0-or-later
// The Zeitverlauf's exports: the save dialog and the three formats, each
// written whole through the checked save.
#include "zeitverlauf/frmZeiVer.h"

#include "recording/ZeiExp.h"
#include "recording/ZeiSr.h"
#include "shared/MelBox.h"
#include "shared/ProUmg.h"
#include "shared/SicSpe.h"
#include "shared/WerTex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

bool frmZeiVer::Speichern(const QString& titel, const QString& endung, const QStringList& filter,
                          const std::function<bool(int filter, const ExpAus& aus)>& inhalt,
                          const std::function<bool(int filter, SpePuf& aus)>& roh)
{
    if (ordner_.isEmpty())
        ordner_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString vorschlag = QDir(ordner_).filePath(
        QStringLiteral("Zeitverlauf-%1.%2").arg(wandZeit(auf_.datenAb()).toString(QStringLiteral("yyyy-MM-dd-HHmmss")), endung));
    QString gewaehlt = filter.first();
    QString pfad = dateiWahl(this, titel, vorschlag, filter.join(QStringLiteral(";;")), &gewaehlt);
    if (pfad.isEmpty())
        return false;
    // A new name without an ending gets one; an existing file the user
    // picked is what he meant, whatever its name.
    if (const QFileInfo fi(pfad); fi.suffix().isEmpty() && !fi.exists() && !fi.isSymLink())
        pfad += QLatin1Char('.') + endung;
    ordner_ = QFileInfo(pfad).absolutePath();
    const int art = static_cast<int>(std::max<qsizetype>(0, filter.indexOf(gewaehlt)));
    const auto schreiber = [&](SpePuf& aus) {
        if (roh)
            return roh(art, aus);
        return inhalt(art, [&aus](QByteArrayView stueck) {
            aus.schreiben(stueck);
            return aus.ok();
        });
    };
    SpeErg erg = SicSpe(pfad, schreiber);
    if (erg.art == SpeErg::Art::Geschuetzt) {
        if (umg_.Melden(this, SpeGesFra(pfad), MelStiJaNein, QStringLiteral("Nachfrage")) != MelAntJa)
            return false;
        erg = SicSpe(pfad, schreiber, false, true);
    }
    if (!erg) {
        umg_.Melden(this, SpeMel(pfad, erg), MelStiOk, QStringLiteral("Hinweis"));
        return false;
    }
    return true;
}

void frmZeiVer::cmdVcd_Click()
{
    const QString version = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                                        QCoreApplication::applicationVersion());
    Speichern(QStringLiteral("Speichern als VCD"), QStringLiteral("vcd"),
              {QStringLiteral("VCD mit Bytes als Vektoren, z. B. für GTKWave (*.vcd)"),
               QStringLiteral("VCD nur mit Einzelbits, für sigrok und PulseView aus Debian 12 (*.vcd)")},
              [&](int f, const ExpAus& aus) {
                  return VcdSch(auf_, nam_, f == 0, wandZeit(auf_.datenAb()), version.trimmed(), aus);
              });
}

void frmZeiVer::cmdCsv_Click()
{
    Speichern(QStringLiteral("Speichern als CSV"), QStringLiteral("csv"),
              {QStringLiteral("CSV mit Semikolon, für Tabellenkalkulationen (*.csv)")},
              [&](int, const ExpAus& aus) { return CsvSch(auf_, nam_, aus); });
}

void frmZeiVer::cmdSr_Click()
{
    // Each range is sampled so that every change keeps a sample of its own:
    // at least the capture's rate (its time stamps are whole microseconds,
    // so 1 MHz at most) or the cycles' rate, faster where two changes lie
    // closer. A range that would need more samples than a session holds is
    // not offered thinned out; the VCD holds it whole.
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Ber {
        qint64 von, bis;
        uint64_t rate;
        QString was;
    };
    std::vector<Ber> ber;
    if (schBis_ > schAb_ && schRate_ >= 1 && schAb_ >= auf_.datenAb()) {
        const auto mindest = uint64_t(std::clamp<double>(std::round(schRate_), 1, 1e6));
        ber.push_back({schAb_, schBis_, SrRate(auf_, schAb_, schBis_, mindest),
                       QStringLiteral("der letzten Schnellaufzeichnung")});
    }
    ber.push_back({auf_.datenAb(), auf_.ende(), SrRate(auf_, auf_.datenAb(), auf_.ende(), SrZykRate(auf_)),
                   QStringLiteral("der ganzen Aufzeichnung")});
    QStringList filter, zuLang;
    std::vector<Ber> angeboten;
    for (const Ber& b : ber) {
        const uint64_t n = SrProben(b.von, b.bis, b.rate);
        if (n > SrMaxPro) {
            zuLang << QStringLiteral("Die sigrok-Sitzung %1 bräuchte %2 Proben (%3 Hz, damit keine Änderung "
                                     "verloren geht), mehr als die %4, die eine Sitzung hier haben darf.")
                          .arg(b.was, de.toString(qulonglong(n)), de.toString(qulonglong(b.rate)),
                               de.toString(qulonglong(SrMaxPro)));
            continue;
        }
        filter << QStringLiteral("sigrok-Sitzung %1, %2 Hz (*.sr)").arg(b.was, de.toString(qulonglong(b.rate)));
        angeboten.push_back(b);
    }
    if (angeboten.empty()) {
        umg_.Melden(this, zuLang.join(QLatin1Char(' ')) + QStringLiteral(" Als VCD gespeichert bleibt jede Änderung erhalten."),
                    MelStiOk, QStringLiteral("Hinweis"));
        return;
    }
    Speichern(QStringLiteral("Speichern für sigrok"), QStringLiteral("sr"), filter, {},
              [&](int f, SpePuf& aus) {
                  const Ber& b = angeboten[size_t(std::clamp<int>(f, 0, int(angeboten.size()) - 1))];
                  return SrSch(auf_, nam_, b.von, b.bis, b.rate, aus);
              });
}
