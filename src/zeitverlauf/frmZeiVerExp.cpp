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
    const SpeErg erg = SicSpe(pfad, [&](SpePuf& aus) {
        if (roh)
            return roh(art, aus);
        return inhalt(art, [&aus](QByteArrayView stueck) {
            aus.schreiben(stueck);
            return aus.ok();
        });
    });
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
    // A fast capture has its own rate; the recording of cycles the rate of
    // the cycles. With a capture, both are offered, the capture first.
    const QLocale de(QLocale::German, QLocale::Germany);
    QStringList filter;
    const bool mitSch = schBis_ > schAb_ && schRate_ >= 1 && schAb_ >= auf_.datenAb();
    if (mitSch)
        filter << QStringLiteral("sigrok-Sitzung der letzten Schnellaufzeichnung, %1 Hz (*.sr)")
                      .arg(de.toString(qlonglong(std::llround(schRate_))));
    const uint64_t zyk = SrZykRate(auf_);
    filter << QStringLiteral("sigrok-Sitzung der ganzen Aufzeichnung im Takt der Zyklen, %1 Hz (*.sr)")
                  .arg(de.toString(qulonglong(zyk)));
    Speichern(QStringLiteral("Speichern für sigrok"), QStringLiteral("sr"), filter, {},
              [&](int f, SpePuf& aus) {
                  if (mitSch && f == 0)
                      return SrSch(auf_, nam_, schAb_, schBis_, uint64_t(std::llround(schRate_)), aus);
                  return SrSch(auf_, nam_, auf_.datenAb(), auf_.ende(), zyk, aus);
              });
}
