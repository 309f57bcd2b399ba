// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ZeiExp.h"

#include <vector>

namespace {
constexpr const char* KanNam[4] = {"E0", "E1", "A0", "A1"};

// Identifier codes: one letter each, 32 bits then the 4 bytes. Letters
// only, so no reader can take one for a time stamp ('#') or a keyword ('$').
char VcdKen(int i)
{
    return static_cast<char>(i < 26 ? 'a' + i : 'A' + (i - 26));
}

void Zahl(QByteArray& z, qint64 n)
{
    z.append(QByteArray::number(n));
}

void Bits(QByteArray& z, const std::array<uint8_t, 4>& alt, const std::array<uint8_t, 4>& neu, bool alle,
          bool vektoren)
{
    for (int k = 0; k < 4; ++k) {
        const uint8_t geaendert = alle ? 0xFF : static_cast<uint8_t>(alt[k] ^ neu[k]);
        if (!geaendert)
            continue;
        for (int b = 0; b < 8; ++b) {
            if (!(geaendert >> b & 1))
                continue;
            z.append((neu[k] >> b & 1) ? '1' : '0');
            z.append(VcdKen(k * 8 + b));
            z.append('\n');
        }
        if (vektoren) {
            z.append('b');
            for (int b = 7; b >= 0; --b)
                z.append((neu[k] >> b & 1) ? '1' : '0');
            z.append(' ');
            z.append(VcdKen(32 + k));
            z.append('\n');
        }
    }
}

// The markers inside the recorded range, oldest first.
std::vector<ZeiMar> MarImBer(const ZeiAuf& auf)
{
    std::vector<ZeiMar> v;
    for (const ZeiMar& m : auf.marken())
        if (m.us >= auf.datenAb() && m.us <= auf.ende())
            v.push_back(m);
    return v;
}

// A comment's text in ASCII, as the format's header is (GTKWave stops
// reading at the first byte beyond it): German letters as in the names,
// accents dropped, anything else a '?', line breaks and the word that
// would end the comment defused.
QByteArray VcdKom(const QString& t)
{
    QString s = t;
    for (const auto& [von, nach] : {std::pair{u"ä", "ae"}, {u"ö", "oe"}, {u"ü", "ue"}, {u"Ä", "Ae"},
                                    {u"Ö", "Oe"}, {u"Ü", "Ue"}, {u"ß", "ss"}})
        s.replace(QString::fromUtf16(von), QLatin1String(nach));
    QByteArray b;
    for (const QChar c : s.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        b.append(u < 0x20 || u == 0x7F ? ' ' : u < 0x80 ? char(u) : '?');
    }
    b.replace("$end", "$ end");
    return b;
}

// Collects an export's bytes and hands them on in pieces.
class Stu {
public:
    explicit Stu(const ExpAus& aus) : aus_(aus) { z.reserve(Gro + 4096); }
    // After each unit (a time stamp's changes, a row): hands on a full piece.
    void pruefen()
    {
        if (z.size() >= Gro)
            weiter();
    }
    bool ende()
    {
        weiter();
        return ok_;
    }
    QByteArray z;

private:
    static constexpr qsizetype Gro = 64 * 1024;
    void weiter()
    {
        if (ok_ && !z.isEmpty())
            ok_ = aus_(QByteArrayView(z));
        z.clear();
    }
    const ExpAus& aus_;
    bool ok_ = true;
};

ExpAus Sammeln(QByteArray& alles)
{
    return [&alles](QByteArrayView s) {
        alles.append(s.data(), s.size());
        return true;
    };
}

QString CsvFel(const QString& t)
{
    // Quoted where the text holds a separator, a quote or a line break.
    if (!t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n'))
        && !t.contains(QLatin1Char('\r')))
        return t;
    QString q = t;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void CsvZei(QByteArray& z, qint64 us, const std::array<uint8_t, 4>& w)
{
    // Seconds with six decimals and a decimal comma, without the locale's
    // thousands separator.
    const qint64 s = us / 1'000'000, rest = us % 1'000'000;
    z.append(QByteArray::number(s));
    z.append(',');
    z.append(QByteArray::number(rest).rightJustified(6, '0'));
    for (int k = 0; k < 4; ++k) {
        z.append(';');
        z.append(QByteArray::number(w[k]));
    }
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 8; ++b) {
            z.append(';');
            z.append((w[k] >> b & 1) ? '1' : '0');
        }
}
}  // namespace

QString BitLab(int index)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(KanNam[(index / 8) & 3])).arg(index % 8);
}

QByteArray VcdNam(int index, const QString& name)
{
    QByteArray z = QByteArray(KanNam[(index / 8) & 3]) + '_' + QByteArray::number(index % 8);
    QByteArray wort;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const char* ersatz = nullptr;
        switch (u) {
        case u'ä': ersatz = "ae"; break;
        case u'ö': ersatz = "oe"; break;
        case u'ü': ersatz = "ue"; break;
        case u'Ä': ersatz = "Ae"; break;
        case u'Ö': ersatz = "Oe"; break;
        case u'Ü': ersatz = "Ue"; break;
        case u'ß': ersatz = "ss"; break;
        default: break;
        }
        if (ersatz)
            wort.append(ersatz);
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            wort.append(static_cast<char>(u));
        else if (!wort.isEmpty() && !wort.endsWith('_'))
            wort.append('_');
    }
    while (wort.endsWith('_'))
        wort.chop(1);
    if (!wort.isEmpty())
        z += '_' + wort;
    return z;
}

bool VcdSch(const ZeiAuf& auf, const BitNam& namen, bool vektoren, const QDateTime& datum,
            const QString& version, const ExpAus& aus)
{
    Stu stu(aus);
    QByteArray& z = stu.z;
    z += "$date " + datum.toString(Qt::ISODate).toUtf8() + " $end\n";
    z += "$version " + version.toUtf8() + " $end\n";
    z += "$comment Zeitverlauf der 32 Kanalbits, Zeit 0 = " + datum.toString(Qt::ISODateWithMs).toUtf8();
    if (auf.verworfen())
        z += ", aeltere Aenderungen verworfen: " + QByteArray::number(qulonglong(auf.verworfen()));
    z += " $end\n";
    z += "$timescale 1 us $end\n";
    z += "$scope module yrn_win $end\n";
    for (int k = 0; k < 4; ++k) {
        z += QByteArray("$scope module ") + KanNam[k] + " $end\n";
        for (int b = 0; b < 8; ++b) {
            const int i = k * 8 + b;
            z += QByteArray("$var wire 1 ") + VcdKen(i) + ' ' + VcdNam(i, namen[static_cast<size_t>(i)]) + " $end\n";
        }
        if (vektoren)
            z += QByteArray("$var wire 8 ") + VcdKen(32 + k) + ' ' + KanNam[k] + " [7:0] $end\n";
        z += "$upscope $end\n";
    }
    // The marker track, declared only where markers are to come.
    const std::vector<ZeiMar> marken = MarImBer(auf);
    bool mitSchritt = false, mitAusl = false, mitBen = false;
    for (const ZeiMar& mk : marken)
        (mk.art == MarArt::Schritt ? mitSchritt : mk.art == MarArt::Ausloeser ? mitAusl : mitBen) = true;
    if (vektoren && mitSchritt)
        z += "$var integer 32 X Schritt $end\n";
    if (vektoren && mitAusl)
        z += "$var event 1 Y Ausloeser $end\n";
    if (vektoren && mitBen)
        z += "$var event 1 Z Marke $end\n";
    // libsigrok 0.5 stops reading at a comment among the changes: for the
    // bits-only readers the markers are listed up here.
    if (!vektoren)
        for (const ZeiMar& mk : marken)
            z += "$comment Marke bei " + QByteArray::number(mk.us - auf.datenAb()) + " us: " + VcdKom(MarTex(mk))
                 + " $end\n";
    z += "$upscope $end\n$enddefinitions $end\n";

    const qint64 null = auf.datenAb();
    z += "#0\n$dumpvars\n";
    Bits(z, {}, auf[0].wert, true, vektoren);
    if (vektoren && mitSchritt)  // the step track is declared only with the vectors
        z += "b0 X\n";
    z += "$end\n";
    qint64 letzt = 0;  // the time stamp written last
    const auto stempel = [&](qint64 t) {
        if (t == letzt)
            return;
        z += '#';
        Zahl(z, t);
        z += '\n';
        letzt = t;
    };
    // Markers between the changes, each at its own time: the step number as
    // an integer, the trigger as an event, the text as a comment.
    auto m = marken.begin();
    const auto markenBis = [&](qint64 bis) {
        for (; m != marken.end() && m->us <= bis; ++m) {
            stempel(m->us - null);
            if (vektoren && m->art == MarArt::Schritt) {
                z += 'b';
                z += QByteArray::number(qulonglong(uint32_t(m->nummer)), 2);
                z += " X\n";
            } else if (vektoren && m->art == MarArt::Ausloeser) {
                z += "1Y\n";
            } else if (vektoren && m->art == MarArt::Benutzer) {
                z += "1Z\n";
            }
            if (vektoren)
                z += "$comment " + VcdKom(MarTex(*m)) + " $end\n";
        }
    };
    for (size_t i = 1; i < auf.anzahl(); ++i) {
        markenBis(auf[i].us - 1);
        stempel(auf[i].us - null);
        Bits(z, auf[i - 1].wert, auf[i].wert, false, vektoren);
        stu.pruefen();
    }
    markenBis(auf.ende());
    if (letzt < auf.ende() - null || auf.anzahl() == 1) {
        z += '#';
        Zahl(z, auf.ende() - null);
        z += '\n';
    }
    return stu.ende();
}

QByteArray VcdTex(const ZeiAuf& auf, const BitNam& namen, bool vektoren, const QDateTime& datum,
                  const QString& version)
{
    QByteArray alles;
    VcdSch(auf, namen, vektoren, datum, version, Sammeln(alles));
    return alles;
}

bool CsvSch(const ZeiAuf& auf, const BitNam& namen, const ExpAus& aus)
{
    Stu stu(aus);
    QByteArray& z = stu.z;
    z += "\xEF\xBB\xBF";
    QString kopf = QStringLiteral("Zeit in s;E0;E1;A0;A1");
    for (int i = 0; i < 32; ++i) {
        const QString& n = namen[static_cast<size_t>(i)];
        kopf += QLatin1Char(';') + CsvFel(n.isEmpty() ? BitLab(i) : BitLab(i) + QLatin1Char(' ') + n);
    }
    const std::vector<ZeiMar> marken = MarImBer(auf);
    if (!marken.empty())
        kopf += QStringLiteral(";Marke");
    z += kopf.toUtf8() + "\r\n";
    const qint64 null = auf.datenAb();
    // One row per change; a marker goes into the row of its time, or a row
    // of its own with the values in force then.
    auto m = marken.begin();
    const auto zeile = [&](qint64 us, const std::array<uint8_t, 4>& w, bool eigen) {
        CsvZei(z, us - null, w);
        if (marken.empty()) {
            z += "\r\n";
            return;
        }
        QString tex;
        for (; m != marken.end() && m->us <= us && (eigen || m->us == us); ++m)
            tex += (tex.isEmpty() ? QString() : QStringLiteral(" · ")) + MarTex(*m);
        z += ';' + CsvFel(tex).toUtf8() + "\r\n";
    };
    for (size_t i = 0; i < auf.anzahl(); ++i) {
        while (i > 0 && m != marken.end() && m->us < auf[i].us)
            zeile(m->us, auf[i - 1].wert, true);
        zeile(auf[i].us, auf[i].wert, false);
        stu.pruefen();
    }
    while (m != marken.end() && m->us < auf.ende())
        zeile(m->us, auf.letzter().wert, true);
    // The recording's end, where it lies after the last change: a reader
    // sees how long the last values held (markers at the end go into it).
    if (auf.ende() > auf.letzter().us || m != marken.end())
        zeile(std::max(auf.ende(), auf.letzter().us), auf.letzter().wert, true);
    return stu.ende();
}

QByteArray CsvTex(const ZeiAuf& auf, const BitNam& namen)
{
    QByteArray alles;
    CsvSch(auf, namen, Sammeln(alles));
    return alles;
}
