// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ZeiExp.h"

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
    z.append("\r\n");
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
    z += "$upscope $end\n$enddefinitions $end\n";

    const qint64 null = auf.datenAb();
    z += "#0\n$dumpvars\n";
    Bits(z, {}, auf[0].wert, true, vektoren);
    z += "$end\n";
    for (size_t i = 1; i < auf.anzahl(); ++i) {
        z += '#';
        Zahl(z, auf[i].us - null);
        z += '\n';
        Bits(z, auf[i - 1].wert, auf[i].wert, false, vektoren);
        stu.pruefen();
    }
    if (auf.ende() > auf.letzter().us || auf.anzahl() == 1) {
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
    z += kopf.toUtf8() + "\r\n";
    const qint64 null = auf.datenAb();
    for (size_t i = 0; i < auf.anzahl(); ++i) {
        CsvZei(z, auf[i].us - null, auf[i].wert);
        stu.pruefen();
    }
    return stu.ende();
}

QByteArray CsvTex(const ZeiAuf& auf, const BitNam& namen)
{
    QByteArray alles;
    CsvSch(auf, namen, Sammeln(alles));
    return alles;
}
