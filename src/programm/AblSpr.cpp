// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblSpr.h"

#include <QRegularExpression>

namespace {

QString Zit(const QString& s)
{
    return QStringLiteral("„%1“").arg(s.size() > 40 ? s.left(40) + QStringLiteral("…") : s);
}

bool IstFol(const QString& w)
{
    return w == QLatin1String("weiter") || w == QLatin1String("springe") || w == QLatin1String("parallel")
           || w == QLatin1String("ende");
}

bool IstQua(const QString& w) { return w.size() == 1 && QStringLiteral("NSRPDL").contains(w[0]); }

std::optional<AblQua> QuaVon(const QString& w)
{
    static const QString q = QStringLiteral("NSRPDL");
    const qsizetype i = w.size() == 1 ? q.indexOf(w[0]) : -1;
    return i < 0 ? std::nullopt : std::optional<AblQua>(AblQua(i));
}

QString Nr(const QStringList& w, int& i, int& nr, const QString& was)
{
    bool ok = false;
    const QString t = i < w.size() ? w[i] : QString();
    const int z = t.toInt(&ok);
    if (!ok || z < 1 || z > AblSchMax || t.size() > 4)
        return QStringLiteral("%1 erwartet eine Schrittnummer (1 bis %2), nicht %3.")
            .arg(was)
            .arg(AblSchMax)
            .arg(t.isEmpty() ? QStringLiteral("nichts") : Zit(t));
    nr = z;
    ++i;
    return {};
}

bool IstNr(const QStringList& w, int i)
{
    static const QRegularExpression rx(QStringLiteral("^\\d{1,4}$"));
    return i < w.size() && rx.match(w[i]).hasMatch();
}

int VarIdx(const AblPro& p, const QString& name)
{
    for (size_t v = 0; v < p.vars.size(); ++v)
        if (p.vars[v].name == name)
            return int(v);
    return -1;
}

bool AktWoe(const QStringList& w, int& i, const AblPro& p, const AblNamBit& namen, AblAkt& a, QString* f)
{
    const QString& q = w[i++];
    a = AblAkt{*QuaVon(q)};
    if (a.qua == AblQua::D || a.qua == AblQua::L) {
        if (!AblForDau(w, i, a.zeitMs, f))
            return false;
        if (a.zeitMs < 1) {
            *f = QStringLiteral("%1 braucht eine Zeit ab 1 ms.").arg(q);
            return false;
        }
    }
    QString z = i < w.size() ? w[i++] : QString();
    if (z.isEmpty()) {
        *f = QStringLiteral("Nach %1 steht ein Ausgang (A0.3) oder eine Variable des Programms.").arg(q);
        return false;
    }
    // "Runden+" and "Runden = 0" (the words come split at "=").
    bool plus = false;
    if (z.endsWith(u'+') && z.size() > 1) {
        plus = true;
        z.chop(1);
    } else if (i + 1 < w.size() && w[i] == QLatin1String("=") && w[i + 1] == QLatin1String("0")) {
        a.nullen = true;
        i += 2;
    }
    static const QRegularExpression bitRx(QStringLiteral("^A([01])\\.([0-7])$"));
    std::optional<int> bit;
    if (const auto m = bitRx.match(z); m.hasMatch())
        bit = m.captured(1).toInt() * 8 + m.captured(2).toInt();
    const int v = bit ? -1 : VarIdx(p, z);
    if (!bit && v < 0 && namen)
        if (const std::optional<int> b = namen(z); b && *b >= 16)
            bit = *b - 16;
    if (bit) {
        if (plus || a.nullen) {
            *f = QStringLiteral("„+“ und „=0“ gibt es nur an einem Zähler, nicht an %1.").arg(Zit(z));
            return false;
        }
        a.ziel = *bit;
        return true;
    }
    if (v < 0) {
        *f = QStringLiteral("%1 %2: weder ein Ausgang A0.0 … A1.7 oder sein Name, noch eine Variable des Programms.")
                 .arg(q, Zit(z));
        return false;
    }
    a.aufVar = true;
    a.ziel = v;
    const AblVarArt art = p.vars[size_t(v)].art;
    if (art == AblVarArt::Zaehler) {
        if (a.qua != AblQua::P || !(plus || a.nullen)) {
            *f = QStringLiteral("Ein Zähler zählt mit „P %1+“ und wird mit „P %1=0“ gelöscht.").arg(z);
            return false;
        }
        return true;
    }
    if (plus || a.nullen) {
        *f = QStringLiteral("„+“ und „=0“ gibt es nur an einem Zähler, nicht an %1.").arg(Zit(z));
        return false;
    }
    if (art == AblVarArt::Merker && (a.qua == AblQua::D || a.qua == AblQua::L)) {
        *f = QStringLiteral("%1 wirkt auf Ausgänge; einen Merker setzen N, S, R und P.").arg(q);
        return false;
    }
    if (art == AblVarArt::Zeitgeber && a.qua != AblQua::S && a.qua != AblQua::R && a.qua != AblQua::P) {
        *f = QStringLiteral("Ein Zeitgeber wird mit S oder P gestartet und mit R gestoppt, nicht mit %1.").arg(q);
        return false;
    }
    return true;
}

bool TraWoe(const QStringList& w, int& i, const AblPro& p, const AblNamBit& namen, AblTra& t, QString* f)
{
    const QString& art = w[i++];
    t = AblTra{};
    if (art == QLatin1String("nach")) {
        qint64 ms = 0;
        if (!AblForDau(w, i, ms, f))
            return false;
        t.bed = AblFor{{{AblTok::SchZeit, 0, 0, 0, 0, AblVgl::Ge, ms}}, QStringLiteral("T >= ") + AblForDauTex(ms)};
        t.nach = true;
    } else if (!AblForLes(w, i, p.vars, namen, IstFol, t.bed, f)) {
        return false;
    }
    const QString fol = i < w.size() ? w[i++] : QString();
    if (fol == QLatin1String("weiter")) {
        t.art = AblTraArt::Weiter;
    } else if (fol == QLatin1String("ende")) {
        t.art = AblTraArt::Ende;
    } else if (fol == QLatin1String("springe")) {
        t.art = AblTraArt::Sprung;
        int nr = 0;
        if (const QString g = Nr(w, i, nr, QStringLiteral("„springe“")); !g.isEmpty()) {
            *f = g;
            return false;
        }
        t.ziele = {nr};
        if (i < w.size() && w[i] == QLatin1String("mit")) {
            ++i;
            while (IstNr(w, i)) {
                if (const QString g = Nr(w, i, nr, QStringLiteral("„mit“")); !g.isEmpty()) {
                    *f = g;
                    return false;
                }
                t.mit.push_back(nr);
            }
            if (t.mit.empty()) {
                *f = QStringLiteral("Nach „mit“ stehen die Schritte, die zugleich aktiv sein müssen.");
                return false;
            }
        }
    } else if (fol == QLatin1String("parallel")) {
        t.art = AblTraArt::Parallel;
        int nr = 0;
        while (IstNr(w, i)) {
            if (const QString g = Nr(w, i, nr, QStringLiteral("„parallel“")); !g.isEmpty()) {
                *f = g;
                return false;
            }
            t.ziele.push_back(nr);
        }
        if (t.ziele.size() < 2) {
            *f = QStringLiteral("„parallel“ nennt mindestens zwei Schritte, die zugleich beginnen.");
            return false;
        }
    } else {
        *f = QStringLiteral("Nach der Bedingung steht „weiter“, „springe N“, „parallel N M“ oder „ende“, nicht %1.")
                 .arg(fol.isEmpty() ? QStringLiteral("nichts") : Zit(fol));
        return false;
    }
    return true;
}

QString AktTex1(const AblPro& p, const AblAkt& a)
{
    static const char* q[] = {"N", "S", "R", "P", "D", "L"};
    QString t = QLatin1String(q[int(a.qua)]);
    if (a.qua == AblQua::D || a.qua == AblQua::L)
        t += u' ' + AblForDauTex(a.zeitMs);
    if (!a.aufVar)
        return t + QStringLiteral(" A%1.%2").arg(a.ziel / 8).arg(a.ziel % 8);
    const QString n = size_t(a.ziel) < p.vars.size() ? p.vars[size_t(a.ziel)].name : QStringLiteral("?");
    if (a.nullen)
        return t + u' ' + n + QStringLiteral("=0");
    if (size_t(a.ziel) < p.vars.size() && p.vars[size_t(a.ziel)].art == AblVarArt::Zaehler)
        return t + u' ' + n + u'+';
    return t + u' ' + n;
}

}  // namespace

QString AblAktTex(const AblPro& p, const std::vector<AblAkt>& a)
{
    QStringList t;
    for (const AblAkt& x : a)
        t << AktTex1(p, x);
    return t.join(u' ');
}

QString AblTraTex(const std::vector<AblTra>& t)
{
    QStringList z;
    for (const AblTra& x : t) {
        QString s = x.nach && x.bed.rpn.size() == 1 ? QString(QStringLiteral("nach ") + AblForDauTex(x.bed.rpn[0].wert))
                                                    : QString(QStringLiteral("wenn ") + x.bed.text);
        switch (x.art) {
        case AblTraArt::Weiter:
            s += QStringLiteral(" weiter");
            break;
        case AblTraArt::Ende:
            s += QStringLiteral(" ende");
            break;
        case AblTraArt::Sprung:
            s += QStringLiteral(" springe %1").arg(x.ziele.empty() ? 0 : x.ziele.front());
            if (!x.mit.empty()) {
                s += QStringLiteral(" mit");
                for (int m : x.mit)
                    s += QStringLiteral(" %1").arg(m);
            }
            break;
        case AblTraArt::Parallel:
            s += QStringLiteral(" parallel");
            for (int z2 : x.ziele)
                s += QStringLiteral(" %1").arg(z2);
            break;
        }
        z << s;
    }
    return z.join(u' ');
}

bool AblAktLes(const QString& text, const AblPro& p, const AblNamBit& namen, std::vector<AblAkt>& a, QString* fehler)
{
    const QStringList w = AblForTok(text);
    std::vector<AblAkt> neu;
    QString f;
    for (int i = 0; i < w.size();) {
        if (!IstQua(w[i])) {
            f = QStringLiteral("Eine Aktion beginnt mit N, S, R, P, D oder L, nicht mit %1.").arg(Zit(w[i]));
            break;
        }
        AblAkt x;
        if (!AktWoe(w, i, p, namen, x, &f))
            break;
        neu.push_back(x);
    }
    if (!f.isEmpty()) {
        if (fehler)
            *fehler = f;
        return false;
    }
    a = std::move(neu);
    return true;
}

bool AblTraLes(const QString& text, const AblPro& p, const AblNamBit& namen, std::vector<AblTra>& t, QString* fehler)
{
    const QStringList w = AblForTok(text);
    std::vector<AblTra> neu;
    QString f;
    int i = 0;
    while (i < w.size() && f.isEmpty()) {
        if (w[i] != QLatin1String("wenn") && w[i] != QLatin1String("nach")) {
            f = QStringLiteral("Ein Übergang beginnt mit „wenn“ oder „nach“, nicht mit %1.").arg(Zit(w[i]));
            break;
        }
        AblTra x;
        if (TraWoe(w, i, p, namen, x, &f))
            neu.push_back(x);
    }
    if (f.isEmpty() && neu.empty())
        f = QStringLiteral("Ein Schritt braucht mindestens einen Übergang (Beispiel: wenn E0.0 weiter).");
    if (!f.isEmpty()) {
        if (fehler)
            *fehler = f;
        return false;
    }
    t = std::move(neu);
    return true;
}

bool AblSprLes(const QStringList& w, int i, const AblPro& p, const AblNamBit& namen, AblSch& s, QString* f)
{
    s.akt.clear();
    s.tra.clear();
    while (i < w.size() && IstQua(w[i])) {
        AblAkt a;
        if (!AktWoe(w, i, p, namen, a, f))
            return false;
        s.akt.push_back(a);
    }
    while (i < w.size()) {
        if (w[i] != QLatin1String("wenn") && w[i] != QLatin1String("nach")) {
            *f = QStringLiteral("Erwartet: eine Aktion (N, S, R, P, D, L) oder ein Übergang (wenn, nach), nicht %1.")
                     .arg(Zit(w[i]));
            return false;
        }
        AblTra t;
        if (!TraWoe(w, i, p, namen, t, f))
            return false;
        s.tra.push_back(t);
    }
    if (s.tra.empty()) {
        *f = QStringLiteral("Ein Schritt braucht mindestens einen Übergang (Beispiel: wenn E0.0 weiter).");
        return false;
    }
    return true;
}

bool AblVarLes(const QString& art, const QStringList& w, int i, const AblPro& p, AblVar& v, QString* f)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-zÄÖÜäöüß_][A-Za-z0-9ÄÖÜäöüß_]{0,31}$"));
    const QString n = i < w.size() ? w[i] : QString();
    static const QStringList reserviert{
        QStringLiteral("T"),      QStringLiteral("UND"),     QStringLiteral("ODER"),     QStringLiteral("NICHT"),
        QStringLiteral("N"),      QStringLiteral("S"),       QStringLiteral("R"),        QStringLiteral("P"),
        QStringLiteral("D"),      QStringLiteral("L"),       QStringLiteral("wenn"),     QStringLiteral("nach"),
        QStringLiteral("weiter"), QStringLiteral("springe"), QStringLiteral("parallel"), QStringLiteral("ende"),
        QStringLiteral("mit"),    QStringLiteral("steigt"),  QStringLiteral("immer")};
    static const QRegularExpression kanal(QStringLiteral("^[EA][01]\\.[0-7]$"));
    if (!rx.match(n).hasMatch() || reserviert.contains(n, Qt::CaseInsensitive) || kanal.match(n).hasMatch()) {
        *f = QStringLiteral("„%1“ erwartet einen Namen aus Buchstaben, Ziffern und _ (bis 32 Zeichen, kein "
                            "Schlüsselwort), nicht %2.")
                 .arg(art, n.isEmpty() ? QStringLiteral("nichts") : Zit(n));
        return false;
    }
    if (i + 1 < w.size()) {
        *f = QStringLiteral("Nach dem Namen %1 steht nichts mehr.").arg(Zit(n));
        return false;
    }
    if (VarIdx(p, n) >= 0) {
        *f = QStringLiteral("%1 ist schon vereinbart.").arg(Zit(n));
        return false;
    }
    if (p.vars.size() >= 256) {
        *f = QStringLiteral("Mehr als 256 Variablen hat ein Programm nicht.");
        return false;
    }
    v.name = n;
    v.art = art == QLatin1String("merker")    ? AblVarArt::Merker
            : art == QLatin1String("zaehler") ? AblVarArt::Zaehler
                                              : AblVarArt::Zeitgeber;
    return true;
}

QString AblVarTex(const AblVar& v)
{
    switch (v.art) {
    case AblVarArt::Merker:
        return QStringLiteral("merker ") + v.name;
    case AblVarArt::Zaehler:
        return QStringLiteral("zaehler ") + v.name;
    case AblVarArt::Zeitgeber:
        return QStringLiteral("zeitgeber ") + v.name;
    }
    return {};
}

bool AblProZuKet(AblPro& p, QString* fehler)
{
    if (p.version == 2)
        return true;
    AblPro neu = p;
    neu.version = 2;
    for (size_t i = 0; i < neu.schritte.size(); ++i) {
        AblSch& s = neu.schritte[i];
        if (s.fol.art == AblFolArt::Schleife) {
            if (fehler)
                *fehler = QStringLiteral("Schritt %1 hat eine Schleife; eine Schrittkette zählt mit einem Zähler "
                                         "(P Runden+ und wenn Runden < 3 springe …). Die Schleife zuerst ersetzen.")
                              .arg(i + 1);
            return false;
        }
        AblTra t;
        switch (s.fol.art) {
        case AblFolArt::Weiter:
            t.art = AblTraArt::Weiter;
            break;
        case AblFolArt::Sprung:
            t.art = AblTraArt::Sprung;
            t.ziele = {s.fol.ziel};
            break;
        case AblFolArt::Ende:
            t.art = AblTraArt::Ende;
            break;
        case AblFolArt::Schleife:
            break;
        }
        const AblUeb& u = s.ueb;
        if (u.art == AblUebArt::Zeit) {
            t.bed = AblFor{{{AblTok::SchZeit, 0, 0, 0, 0, AblVgl::Ge, u.zeit.ms}},
                           QStringLiteral("T >= ") + AblForDauTex(u.zeit.ms)};
            t.nach = true;
            s.tra = {t};
        } else {
            const AblBed& b = u.bed;
            QString text;
            if (b.art == AblBedArt::Maske) {
                QStringList teile;
                for (int bit = 7; bit >= 0; --bit)
                    if ((b.maske >> bit) & 1)
                        teile << ((b.wert >> bit) & 1 ? QString() : QStringLiteral("NICHT "))
                                     + QStringLiteral("E%1.%2").arg(b.kanal).arg(bit);
                text = teile.isEmpty() ? QStringLiteral("immer") : teile.join(QStringLiteral(" UND "));
            } else {
                text = QStringLiteral("E%1.%2").arg(b.kanal).arg(b.bit);
                if (b.art == AblBedArt::Steigt)
                    text += QStringLiteral(" steigt");
                else if (b.art == AblBedArt::Faellt)
                    text += QStringLiteral(" fällt");
                else if (!b.pegel)
                    text = QStringLiteral("NICHT ") + text;
            }
            const QStringList w = AblForTok(text);
            int k = 0;
            AblForLes(
                w, k, neu.vars, {}, [](const QString&) { return false; }, t.bed, nullptr);
            s.tra = {t};
            if (u.mitMax) {
                AblTra frist;
                frist.bed = AblFor{{{AblTok::SchZeit, 0, 0, 0, 0, AblVgl::Ge, u.max.ms}},
                                   QStringLiteral("T >= ") + AblForDauTex(u.max.ms)};
                frist.nach = true;
                frist.art = AblTraArt::Sprung;
                frist.ziele = {u.sonst};
                s.tra.push_back(frist);
            }
        }
        s.ueb = AblUeb{};
        s.fol = AblFol{};
    }
    p = std::move(neu);
    return true;
}
