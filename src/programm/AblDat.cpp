// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblDat.h"

#include "programm/AblSpr.h"
#include "shared/DatLesOef.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace {

// The words of a line and a cursor over them.
struct Woe {
    QStringList w;
    int i = 0;
    bool ende() const { return i >= w.size(); }
    QString naechst() const { return ende() ? QString() : w[i]; }
    QString nehmen() { return ende() ? QString() : w[i++]; }
};

QStringList Teilen(const QString& text)
{
    static const QRegularExpression leer(QStringLiteral("[ \\t]+"));
    return text.split(leer, Qt::SkipEmptyParts);
}

QString Zitat(const QString& s)
{
    return QStringLiteral("„%1“").arg(s.size() > 40 ? s.left(40) + QStringLiteral("…") : s);
}

// A whole number of decimal digits only, at most max.
bool ZahLes(const QString& t, qint64 max, qint64& z)
{
    if (t.isEmpty() || t.size() > 12)
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    z = t.toLongLong();
    return z <= max;
}

bool NrLes(const QString& t, int& nr, QString* f, const QString& was)
{
    qint64 z = 0;
    if (!ZahLes(t, AblSchMax, z) || z < 1) {
        *f = QStringLiteral("%1 erwartet eine Schrittnummer (1 bis %2), nicht %3.").arg(was).arg(AblSchMax).arg(
            t.isEmpty() ? QStringLiteral("nichts") : Zitat(t));
        return false;
    }
    nr = int(z);
    return true;
}

qint64 EinMs(AblEin e)
{
    switch (e) {
    case AblEin::Ms: return 1;
    case AblEin::S: return 1000;
    case AblEin::Min: return 60 * 1000;
    case AblEin::H: return 3600 * 1000;
    }
    return 1;
}

QString EinTex(AblEin e)
{
    switch (e) {
    case AblEin::Ms: return QStringLiteral("ms");
    case AblEin::S: return QStringLiteral("s");
    case AblEin::Min: return QStringLiteral("min");
    case AblEin::H: return QStringLiteral("h");
    }
    return {};
}

bool DauWoe(Woe& w, AblDau& d, QString* f)
{
    const QString zahl = w.nehmen();
    const QString ein = w.nehmen();
    AblEin e = AblEin::Ms;
    if (ein == QLatin1String("ms"))
        e = AblEin::Ms;
    else if (ein == QLatin1String("s"))
        e = AblEin::S;
    else if (ein == QLatin1String("min"))
        e = AblEin::Min;
    else if (ein == QLatin1String("h"))
        e = AblEin::H;
    else {
        *f = QStringLiteral("Zeit erwartet als Zahl und Einheit ms, s, min oder h (Beispiel: 2 s), nicht %1.")
                 .arg(Zitat(QString(zahl + u' ' + ein).trimmed()));
        return false;
    }
    qint64 z = 0;
    if (!ZahLes(zahl, AblDauMax, z) || z * EinMs(e) < AblDauMin || z * EinMs(e) > AblDauMax) {
        *f = QStringLiteral("Die Zeit %1 liegt nicht zwischen 1 ms und 100 h (ganze Zahlen).")
                 .arg(Zitat(zahl + u' ' + ein));
        return false;
    }
    d = AblDau{z * EinMs(e), e};
    return true;
}

// "E0.3=1", "E0.3 steigt", "E1.0 fällt", "E0&0F=05".
bool BedWoe(Woe& w, AblBed& b, QString* f)
{
    static const QRegularExpression pegel(QStringLiteral("^E([01])\\.([0-7])=([01])$"));
    static const QRegularExpression flanke(QStringLiteral("^E([01])\\.([0-7])$"));
    static const QRegularExpression maske(QStringLiteral("^E([01])&([0-9A-Fa-f]{2})=([0-9A-Fa-f]{2})$"));
    const QString t = w.nehmen();
    if (const auto m = pegel.match(t); m.hasMatch()) {
        b = AblBed{AblBedArt::Pegel, m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0xFF, 0};
        return true;
    }
    if (const auto m = flanke.match(t); m.hasMatch()) {
        const QString art = w.nehmen();
        if (art != QLatin1String("steigt") && art != QStringLiteral("fällt")) {
            *f = QStringLiteral("Nach %1 steht „steigt“, „fällt“ oder =0/=1, nicht %2.").arg(Zitat(t), Zitat(art));
            return false;
        }
        b = AblBed{art == QLatin1String("steigt") ? AblBedArt::Steigt : AblBedArt::Faellt, m.captured(1).toInt(),
                   m.captured(2).toInt(), 1, 0xFF, 0};
        return true;
    }
    if (const auto m = maske.match(t); m.hasMatch()) {
        b = AblBed{AblBedArt::Maske, m.captured(1).toInt(), 0, 1, uint8_t(m.captured(2).toUInt(nullptr, 16)),
                   uint8_t(m.captured(3).toUInt(nullptr, 16))};
        if ((b.wert & ~b.maske) != 0) {
            *f = QStringLiteral("Der Wert %1 hat Bits außerhalb der Maske; die Bedingung könnte nie gelten.")
                     .arg(Zitat(t));
            return false;
        }
        return true;
    }
    *f = QStringLiteral("Unbekannte Bedingung %1 (Beispiele: E0.3=1, E0.3 steigt, E1.0 fällt, E0&0F=05).")
             .arg(Zitat(t));
    return false;
}

bool UebWoe(Woe& w, AblUeb& u, QString* f)
{
    const QString art = w.nehmen();
    if (art == QLatin1String("nach")) {
        u = AblUeb{};
        return DauWoe(w, u.zeit, f);
    }
    if (art == QLatin1String("wenn")) {
        u = AblUeb{};
        u.art = AblUebArt::Bedingung;
        if (!BedWoe(w, u.bed, f))
            return false;
        if (w.naechst() != QLatin1String("max"))
            return true;
        w.nehmen();
        u.mitMax = true;
        if (!DauWoe(w, u.max, f))
            return false;
        if (w.nehmen() != QLatin1String("sonst")) {
            *f = QStringLiteral("Nach der Wartezeit steht „sonst“ und die Nummer des Schritts, der dann folgt.");
            return false;
        }
        return NrLes(w.nehmen(), u.sonst, f, QStringLiteral("„sonst“"));
    }
    *f = QStringLiteral("Übergang erwartet: „nach“ und eine Zeit oder „wenn“ und eine Bedingung, nicht %1.")
             .arg(art.isEmpty() ? QStringLiteral("nichts") : Zitat(art));
    return false;
}

bool FolWoe(Woe& w, AblFol& fo, QString* f)
{
    const QString art = w.nehmen();
    fo = AblFol{};
    if (art == QLatin1String("weiter"))
        return true;
    if (art == QLatin1String("ende")) {
        fo.art = AblFolArt::Ende;
        return true;
    }
    if (art == QLatin1String("springe")) {
        fo.art = AblFolArt::Sprung;
        return NrLes(w.nehmen(), fo.ziel, f, QStringLiteral("„springe“"));
    }
    if (art == QLatin1String("schleife")) {
        fo.art = AblFolArt::Schleife;
        qint64 n = 0;
        const QString anz = w.nehmen();
        if (!ZahLes(anz, AblSchlMax, n) || n < 1) {
            *f = QStringLiteral("„schleife“ erwartet die Zahl der Durchläufe (1 bis %1), nicht %2.")
                     .arg(AblSchlMax)
                     .arg(anz.isEmpty() ? QStringLiteral("nichts") : Zitat(anz));
            return false;
        }
        fo.anz = int(n);
        if (w.nehmen() != QLatin1String("mal") || w.nehmen() != QLatin1String("ab")) {
            *f = QStringLiteral("Eine Schleife lautet „schleife N mal ab K“ (Beispiel: schleife 3 mal ab 1).");
            return false;
        }
        return NrLes(w.nehmen(), fo.ziel, f, QStringLiteral("„ab“"));
    }
    *f = QStringLiteral("Am Ende des Schritts steht „weiter“, „springe N“, „schleife N mal ab K“ oder „ende“, "
                        "nicht %1.")
             .arg(art.isEmpty() ? QStringLiteral("nichts") : Zitat(art));
    return false;
}

// "A0=-------1": eight characters, bit 7 first.
bool AusWoe(const QString& t, int kanal, AblAus& a, QString* f)
{
    const QString vor = QStringLiteral("A%1=").arg(kanal);
    bool ok = t.size() == 11 && t.startsWith(vor);
    for (int i = 0; ok && i < 8; ++i) {
        const QChar c = t[3 + i];
        const auto bit = uint16_t(1u << (8 * kanal + 7 - i));
        if (c == u'1') {
            a.maske |= bit;
            a.werte |= bit;
        } else if (c == u'0') {
            a.maske |= bit;
        } else if (c != u'-') {
            ok = false;
        }
    }
    if (!ok)
        *f = QStringLiteral("%1 erwartet, acht Zeichen 1, 0 oder - (unverändert), Bit 7 zuerst; gefunden: %2.")
                 .arg(Zitat(vor + QStringLiteral("--------")),
                      t.isEmpty() ? QStringLiteral("nichts") : Zitat(t));
    return ok;
}

bool AusPaa(Woe& w, AblAus& a, QString* f)
{
    a = AblAus{0, 0};
    return AusWoe(w.nehmen(), 0, a, f) && AusWoe(w.nehmen(), 1, a, f);
}

bool Rest(const Woe& w, QString* f)
{
    if (w.ende())
        return true;
    *f = QStringLiteral("Unerwartet %1 am Ende; ein Kommentar beginnt mit #.").arg(Zitat(w.naechst()));
    return false;
}

template <typename T, typename F>
bool TeiLes(const QString& text, T& ziel, QString* f, F lesen)
{
    Woe w{Teilen(text)};
    T neu = ziel;
    QString grund;
    if (!lesen(w, neu, &grund) || !Rest(w, &grund)) {
        if (f)
            *f = grund;
        return false;
    }
    ziel = neu;
    return true;
}

}  // namespace

QString AblAusKan(const AblAus& a, int kanal)
{
    QString s;
    for (int i = 7; i >= 0; --i) {
        const auto bit = uint16_t(1u << (8 * kanal + i));
        s += !(a.maske & bit) ? u'-' : (a.werte & bit) ? u'1' : u'0';
    }
    return s;
}

QString AblAusTex(const AblAus& a)
{
    return QStringLiteral("A0=") + AblAusKan(a, 0) + QStringLiteral(" A1=") + AblAusKan(a, 1);
}

QString AblDauTex(const AblDau& d)
{
    // A unit the duration does not divide into is written in milliseconds.
    const qint64 m = EinMs(d.ein);
    if (d.ms % m != 0)
        return QStringLiteral("%1 ms").arg(d.ms);
    return QStringLiteral("%1 %2").arg(d.ms / m).arg(EinTex(d.ein));
}

QString AblUebTex(const AblUeb& u)
{
    if (u.art == AblUebArt::Zeit)
        return QStringLiteral("nach ") + AblDauTex(u.zeit);
    const AblBed& b = u.bed;
    QString t;
    switch (b.art) {
    case AblBedArt::Pegel: t = QStringLiteral("E%1.%2=%3").arg(b.kanal).arg(b.bit).arg(b.pegel ? 1 : 0); break;
    case AblBedArt::Steigt: t = QStringLiteral("E%1.%2 steigt").arg(b.kanal).arg(b.bit); break;
    case AblBedArt::Faellt: t = QStringLiteral("E%1.%2 fällt").arg(b.kanal).arg(b.bit); break;
    case AblBedArt::Maske:
        t = QStringLiteral("E%1&%2=%3")
                .arg(b.kanal)
                .arg(b.maske, 2, 16, QLatin1Char('0'))
                .arg(b.wert, 2, 16, QLatin1Char('0'))
                .toUpper();
        break;
    }
    t = QStringLiteral("wenn ") + t;
    if (u.mitMax)
        t += QStringLiteral(" max %1 sonst %2").arg(AblDauTex(u.max)).arg(u.sonst);
    return t;
}

QString AblFolTex(const AblFol& f)
{
    switch (f.art) {
    case AblFolArt::Weiter: return QStringLiteral("weiter");
    case AblFolArt::Sprung: return QStringLiteral("springe %1").arg(f.ziel);
    case AblFolArt::Schleife: return QStringLiteral("schleife %1 mal ab %2").arg(f.anz).arg(f.ziel);
    case AblFolArt::Ende: return QStringLiteral("ende");
    }
    return {};
}

bool AblAusLes(const QString& text, AblAus& a, QString* f)
{
    return TeiLes(text, a, f, AusPaa);
}

bool AblDauLes(const QString& text, AblDau& d, QString* f)
{
    return TeiLes(text, d, f, DauWoe);
}

bool AblUebLes(const QString& text, AblUeb& u, QString* f)
{
    return TeiLes(text, u, f, UebWoe);
}

bool AblFolLes(const QString& text, AblFol& fo, QString* f)
{
    return TeiLes(text, fo, f, FolWoe);
}

AblLesErg AblProLes(const QByteArray& daten, const AblNamBit& namen)
{
    AblLesErg e;
    AblPro p;
    p.sicZei = false;
    bool zuViele = false;
    auto fehler = [&](int zeile, const QString& text) {
        if (e.fehler.size() < AblFehMax)
            e.fehler << QStringLiteral("Zeile %1: %2").arg(zeile).arg(text);
        else
            zuViele = true;
    };
    if (daten.size() > AblDatMax) {
        e.fehler << QStringLiteral("Die Datei ist größer als %1 KiB; ein Ablaufprogramm ist viel kleiner.")
                        .arg(AblDatMax / 1024);
        return e;
    }

    // Lines that end in CR alone (old Mac files) would read as one line.
    if (const qsizetype cr = daten.indexOf('\r'); cr >= 0 && (cr + 1 >= daten.size() || daten[cr + 1] != '\n')) {
        const int zeile = int(daten.left(cr).count('\n')) + 1;
        e.fehler << QStringLiteral("Zeile %1: Die Zeile endet mit CR allein; Ablaufprogramme enden ihre Zeilen mit "
                                   "LF oder CR LF (in einem Editor als Unix- oder Windows-Zeilenende speichern).")
                        .arg(zeile);
        return e;
    }
    QList<QByteArray> zeilen = daten.split('\n');
    // A final line break ends the last line; it opens no new one.
    if (!zeilen.isEmpty() && zeilen.constLast().isEmpty())
        zeilen.removeLast();
    p.crlf = !zeilen.isEmpty() && zeilen.constFirst().endsWith('\r');

    QStringList vor;
    std::vector<int> schZei;  // the line of each step
    bool kopf = false;
    bool nummern = true;   // the steps are numbered without gaps
    int erwartet = 1;      // the number the next step line should carry
    // A line that cannot be read still takes its place as a step when it
    // begins like one, so the lines after it are not told wrong numbers.
    auto platzhalter = [&](const QByteArray& roh, int nr) {
        qsizetype i = 0;
        while (i < roh.size() && (roh[i] == ' ' || roh[i] == '\t'))
            ++i;
        if (i < roh.size() && roh[i] >= '0' && roh[i] <= '9') {
            p.schritte.push_back(AblSch{});
            p.schritte.back().vor = std::exchange(vor, {});
            schZei.push_back(nr);
            ++erwartet;
        }
    };
    for (int z = 0; z < zeilen.size(); ++z) {
        const int nr = z + 1;
        QByteArray roh = zeilen[z];
        if (roh.endsWith('\r'))
            roh.chop(1);
        if (roh.size() > AblZeiMax) {
            fehler(nr, QStringLiteral("Die Zeile ist länger als %1 Bytes.").arg(AblZeiMax));
            if (z == 0)
                break;
            platzhalter(roh, nr);
            continue;
        }
        QStringDecoder dek(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString zeile = dek(roh);
        if (dek.hasError() || roh.contains('\0')) {
            fehler(nr, QStringLiteral("Die Zeile ist kein gültiger UTF-8-Text."));
            if (z == 0)
                break;
            platzhalter(roh, nr);
            continue;
        }
        if (z == 0) {
            kopf = zeile == QLatin1String(AblKopZei) || zeile == QLatin1String(AblKopZei2);
            p.version = zeile == QLatin1String(AblKopZei2) ? 2 : 1;
            if (!kopf) {
                static const QRegularExpression andere(QStringLiteral("^YRN-WIN Ablaufprogramm (\\S+)$"));
                const auto m = andere.match(zeile);
                fehler(nr, m.hasMatch() ? QStringLiteral("Version %1 kann dieses Programm nicht lesen (es liest "
                                                         "Version 1 und 2).")
                                              .arg(Zitat(m.captured(1)))
                                        : QStringLiteral("Die erste Zeile muss „%1“ lauten; das ist keine "
                                                         "Ablaufprogrammdatei.")
                                              .arg(QLatin1String(AblKopZei)));
                break;  // not a program file: the rest would only be noise
            }
            continue;
        }
        const QString ohneRand = zeile.trimmed();
        if (ohneRand.isEmpty() || ohneRand.startsWith(u'#')) {
            vor << zeile;
            continue;
        }
        const qsizetype raute = zeile.indexOf(u'#');
        const QString teil = raute < 0 ? zeile : zeile.left(raute);
        QString kommentar = raute < 0 ? QString() : zeile.mid(raute + 1);
        if (kommentar.startsWith(u' '))
            kommentar.remove(0, 1);
        Woe w{Teilen(teil)};
        QString grund;
        if (w.naechst() == QLatin1String("sicher")) {
            w.nehmen();
            if (p.sicZei)
                fehler(nr, QStringLiteral("Der sichere Zustand steht schon weiter oben."));
            else if (!p.schritte.empty())
                fehler(nr, QStringLiteral("Der sichere Zustand steht vor dem ersten Schritt."));
            else if (!AusPaa(w, p.sicher, &grund) || !Rest(w, &grund))
                fehler(nr, grund);
            p.sicZei = true;
            p.sicKom = kommentar;
            p.sicVor = std::exchange(vor, {});
            continue;
        }
        // Version 2: the interlock and the variables, before the first step.
        if (p.version == 2 && (w.naechst() == QLatin1String("notaus") || w.naechst() == QLatin1String("merker")
                               || w.naechst() == QLatin1String("zaehler") || w.naechst() == QLatin1String("zeitgeber"))) {
            const QString art = w.nehmen();
            if (!p.schritte.empty()) {
                fehler(nr, QStringLiteral("„%1“ steht vor dem ersten Schritt.").arg(art));
                continue;
            }
            if (art == QLatin1String("notaus")) {
                static const QRegularExpression vorn(QStringLiteral("^\\s*notaus"));
                const QStringList t = AblForTok(QString(teil).remove(vorn));
                int i = 0;
                AblFor f;
                if (p.notaus)
                    fehler(nr, QStringLiteral("Die Not-Aus-Bedingung steht schon weiter oben."));
                else if (!AblForLes(t, i, p.vars, namen, [](const QString&) { return false; }, f, &grund))
                    fehler(nr, grund);
                else if (i < t.size())
                    fehler(nr, QStringLiteral("Unerwartet %1 nach der Bedingung.").arg(Zitat(t[i])));
                else
                    p.notaus = f;
                p.notKom = kommentar;
                p.notVor = std::exchange(vor, {});
                continue;
            }
            AblVar v;
            if (!AblVarLes(art, w.w, w.i, p, v, &grund)) {
                fehler(nr, grund);
                continue;
            }
            p.vars.push_back(v);
            p.varVor.push_back(std::exchange(vor, {}));
            continue;
        }
        qint64 n = 0;
        if (!ZahLes(w.naechst(), std::numeric_limits<int>::max(), n)) {
            fehler(nr, QStringLiteral("Eine Zeile beginnt mit der Schrittnummer, mit „sicher“ oder mit #, "
                                      "nicht mit %1.")
                           .arg(Zitat(w.naechst())));
            continue;
        }
        w.nehmen();
        if (int(p.schritte.size()) >= AblSchMax) {
            fehler(nr, QStringLiteral("Mehr als %1 Schritte hat ein Programm nicht.").arg(AblSchMax));
            break;
        }
        if (n != erwartet) {
            fehler(nr, QStringLiteral("Schritt %1 erwartet, %2 gefunden; die Schritte sind fortlaufend "
                                      "nummeriert.")
                           .arg(erwartet)
                           .arg(n));
            nummern = false;
        }
        // The lines after a wrong number are told only their own faults.
        erwartet = int(std::min<qint64>(n, AblSchMax)) + 1;
        AblSch s;
        bool gut = AusPaa(w, s.aus, &grund);
        if (gut && p.version == 2) {
            // The chain's part, in words that split at parentheses and signs.
            static const QRegularExpression vorn(QStringLiteral("^\\s*\\S+\\s+\\S+\\s+\\S+"));
            const QString rest = QString(teil).remove(vorn);
            gut = AblSprLes(AblForTok(rest), 0, p, namen, s, &grund);
        } else if (gut) {
            gut = UebWoe(w, s.ueb, &grund) && FolWoe(w, s.fol, &grund) && Rest(w, &grund);
        }
        if (!gut) {
            fehler(nr, grund);
            s = AblSch{};  // no half-read references
        }
        s.kommentar = kommentar;
        s.vor = std::exchange(vor, {});
        p.schritte.push_back(s);
        schZei.push_back(nr);
    }
    if (zeilen.isEmpty())
        fehler(1, QStringLiteral("Die Datei ist leer; die erste Zeile muss „%1“ lauten.")
                      .arg(QLatin1String(AblKopZei)));
    else if (kopf && p.schritte.empty() && e.fehler.isEmpty())
        fehler(int(zeilen.size()), QStringLiteral("Das Programm hat keinen Schritt; ein Schritt lautet zum Beispiel "
                                                  "„1 A0=-------1 A1=-------- nach 1 s ende“."));
    p.schluss = vor;

    if (kopf && nummern) {
        // References need the whole program; each fault names the step's line.
        static const QRegularExpression schritt(QStringLiteral("^Schritt (\\d+): (.*)$"));
        for (const QString& b : AblProPru(p)) {
            const auto m = schritt.match(b);
            if (!m.hasMatch())
                continue;  // about the program as a whole, told above
            const auto s = size_t(m.captured(1).toInt());
            fehler(s >= 1 && s <= schZei.size() ? schZei[s - 1] : 1, m.captured(2));
        }
    }
    if (zuViele)
        e.fehler << QStringLiteral("… und weitere Fehler.");
    if (e.fehler.isEmpty())
        e.pro = p;
    return e;
}

QByteArray AblProTex(const AblPro& p)
{
    QStringList z{QLatin1String(p.version == 2 ? AblKopZei2 : AblKopZei)};
    if (p.sicZei || p.sicher != AblPro{}.sicher) {
        z << p.sicVor;
        z << QStringLiteral("sicher ") + AblAusTex(p.sicher)
                 + (p.sicKom.isEmpty() ? QString() : QStringLiteral(" # ") + p.sicKom);
    }
    if (p.version == 2) {
        // The variables first: the interlock may test a flag.
        for (size_t v = 0; v < p.vars.size(); ++v) {
            if (v < p.varVor.size())
                z << p.varVor[v];
            z << AblVarTex(p.vars[v]);
        }
        if (p.notaus) {
            z << p.notVor;
            z << QStringLiteral("notaus ") + p.notaus->text
                     + (p.notKom.isEmpty() ? QString() : QStringLiteral(" # ") + p.notKom);
        }
    }
    for (size_t i = 0; i < p.schritte.size(); ++i) {
        const AblSch& s = p.schritte[i];
        z << s.vor;
        QString zeile;
        if (p.version == 2) {
            const QString akt = AblAktTex(p, s.akt);
            zeile = QStringLiteral("%1 %2 %3%4").arg(i + 1).arg(AblAusTex(s.aus), akt.isEmpty() ? QString() : akt + u' ',
                                                               AblTraTex(s.tra));
        } else {
            zeile = QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(AblAusTex(s.aus), AblUebTex(s.ueb), AblFolTex(s.fol));
        }
        if (!s.kommentar.isEmpty())
            zeile += QStringLiteral(" # ") + s.kommentar;
        z << zeile;
    }
    z << p.schluss;
    const QString ende = p.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return (z.join(ende) + ende).toUtf8();
}

std::optional<AblPro> AblDatLes(const QString& pfad, QString* fehler, const AblNamBit& namen)
{
    const QString name = QFileInfo(pfad).fileName();
    DatOef oef = DatLesOef(pfad);
    QString f;
    QByteArray daten;
    if (!oef.datei)
        f = oef.keineDatei ? QStringLiteral("„%1“ ist keine gewöhnliche Datei; es wurde nichts geladen.").arg(name)
                           : QStringLiteral("„%1“ lässt sich nicht lesen; es wurde nichts geladen. Grund: %2")
                                 .arg(name, SysGru(oef.fehler));
    else if (!DatBisLes(*oef.datei, AblDatMax + 1, daten))
        f = QStringLiteral("„%1“ lässt sich nicht lesen; es wurde nichts geladen.").arg(name);
    if (!f.isEmpty()) {
        if (fehler)
            *fehler = f;
        return std::nullopt;
    }
    AblLesErg e = AblProLes(daten, namen);
    if (!e.pro && fehler)
        *fehler = QStringLiteral("„%1“ ist kein gültiges Ablaufprogramm; es wurde nichts geladen.\n%2")
                      .arg(name, e.fehler.join(u'\n'));
    return e.pro;
}
