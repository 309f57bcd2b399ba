// SPDX-License-Identifier: GPL-3.0-or-later
#include "programm/AblFor.h"

#include <QRegularExpression>

namespace {

// Turns the text of a condition into postfix terms and evaluates them. AblForTok splits the text
// into words, AblForLes runs the recursive descent reader Les over them, and Les appends terms to
// rpn while it rebuilds a normalised text beside them. AblForWer later runs the terms on a small
// stack against the values in an AblForUmg and does not look at the text. The reader's methods
// share the position i, the term list and the error text, and a failure is passed straight up to
// AblForLes.
QString Zit(const QString& s)
{
    // Cut to 40 characters plus an ellipsis, so that one long word cannot swell the message.
    return QStringLiteral("„%1“").arg(s.size() > 40 ? s.left(40) + QStringLiteral("…") : s);
}

// Keywords compared here may be written in either case, "und" like "UND"; variable names, "immer"
// and the units of time are compared exactly.
bool Wort(const QString& w, const char* k) { return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; }

std::optional<AblVgl> VglVon(const QString& w)
{
    if (w == QLatin1String(">="))
        return AblVgl::Ge;
    if (w == QLatin1String(">"))
        return AblVgl::Gt;
    if (w == QLatin1String("<="))
        return AblVgl::Le;
    if (w == QLatin1String("<"))
        return AblVgl::Lt;
    if (w == QLatin1String("="))
        return AblVgl::Eq;
    if (w == QLatin1String("<>"))
        return AblVgl::Ne;
    return std::nullopt;
}

QString VglTex(AblVgl v)
{
    switch (v) {
    case AblVgl::Ge:
        return QStringLiteral(">=");
    case AblVgl::Gt:
        return QStringLiteral(">");
    case AblVgl::Le:
        return QStringLiteral("<=");
    case AblVgl::Lt:
        return QStringLiteral("<");
    case AblVgl::Eq:
        return QStringLiteral("=");
    case AblVgl::Ne:
        return QStringLiteral("<>");
    }
    return {};
}

// Recursive descent: ODER binds weakest, then UND, then NICHT.
struct Les {
    const QStringList& w;
    // The caller's own position: it moves with each word read and stays moved when the read fails.
    int& i;
    const std::vector<AblVar>& vars;
    const AblNamBit& namen;
    const std::function<bool(const QString&)>& ende;
    std::vector<AblTer> rpn;
    QString* f;
    int tiefe = 0;    // nesting of parentheses and NICHT, bounded
    int klammer = 0;  // open parentheses: the end words count only outside

    // False at the end of the words and, outside parentheses, at a word for which ende is true.
    // That is how a condition inside a longer line stops before the words that follow it.
    bool am() const { return i < w.size() && !(klammer == 0 && ende(w[i])); }
    // Takes no notice of ende and gives an empty string past the last word, so it needs no range
    // check.
    QString jetzt() const { return i < w.size() ? w[i] : QString(); }
    bool falsch(const QString& t)
    {
        *f = t;
        return false;
    }

    // An operator is pushed after both of its operands, and the tighter binding comes from und
    // being called for each side. "E0.0 ODER E0.1 UND E0.2" gives the terms E0.0, E0.1, E0.2, Und,
    // Oder.
    bool oder(QString& t)
    {
        if (!und(t))
            return false;
        while (am() && Wort(w[i], "ODER")) {
            ++i;
            QString r;
            if (!und(r))
                return false;
            rpn.push_back({AblTok::Oder});
            t += QStringLiteral(" ODER ") + r;
        }
        return true;
    }
    bool und(QString& t)
    {
        if (!nicht(t))
            return false;
        while (am() && Wort(w[i], "UND")) {
            ++i;
            QString r;
            if (!nicht(r))
                return false;
            rpn.push_back({AblTok::Und});
            t += QStringLiteral(" UND ") + r;
        }
        return true;
    }
    bool nicht(QString& t)
    {
        if (am() && Wort(w[i], "NICHT")) {
            ++i;
            QString r;
            ++tiefe;  // a chain of NICHT nests as deep as parentheses
            if (!nicht(r))
                return false;
            // Not undone when the operand fails, as the whole read ends there.
            --tiefe;
            rpn.push_back({AblTok::Nicht});
            t = QStringLiteral("NICHT ") + r;
            return true;
        }
        return atom(t);
    }
    bool atom(QString& t)
    {
        // Tested on entry to each atom: 30 open levels pass, the 31st fails. This bounds the
        // recursion here and the stack that AblForWer needs.
        if (tiefe > 30)
            return falsch(QStringLiteral("Die Bedingung ist zu tief in Klammern geschachtelt (höchstens 30)."));
        if (!am())
            return falsch(QStringLiteral("Hier fehlt eine Bedingung (Beispiele: E0.3, NICHT E1.0, T >= 2 s)."));
        const QString a = w[i++];
        if (a == QLatin1String("(")) {
            ++tiefe;
            ++klammer;
            QString innen;
            if (!oder(innen))
                return false;
            --tiefe;
            --klammer;
            if (jetzt() != QLatin1String(")"))
                return falsch(QStringLiteral("Die Klammer nach %1 wird nicht geschlossen.").arg(Zit(innen)));
            ++i;
            // The parentheses must stay in the text: "(E0.0 ODER E0.1) UND E0.2" would otherwise
            // read back with UND binding first.
            t = u'(' + innen + u')';
            return true;
        }
        if (a == QLatin1String(")"))
            return falsch(QStringLiteral("Eine Klammer „)“ ohne „(“."));
        if (a == QLatin1String("immer")) {
            // Always: a way out that is taken at the first scan (a join's).
            rpn.push_back({AblTok::SchZeit, 0, 0, 0, 0, AblVgl::Ge, 0});
            t = a;
            return true;
        }
        // The sign before an input is another spelling of the word after it: "↑ E0.3" sets flanke
        // 1 and is written back as "E0.3 steigt".
        int8_t vorFla = 0;
        QString name = a;
        if (a == QStringLiteral("↑") || a == QStringLiteral("↓")) {
            vorFla = a == QStringLiteral("↑") ? 1 : -1;
            if (!am())
                return falsch(QStringLiteral("Nach %1 steht ein Eingang.").arg(Zit(a)));
            name = w[i++];
        }
        static const QRegularExpression bitRx(QStringLiteral("^E([01])\\.([0-7])$"));
        auto m = bitRx.match(name);
        // "E1.3" gives 1 * 8 + 3 = 11, the numbering that namen uses too.
        std::optional<int> bit;
        if (m.hasMatch())
            bit = m.captured(1).toInt() * 8 + m.captured(2).toInt();
        // A variable of the program first, then a channel name.
        int var = -1;
        // A name in the form of an input bit skips this search, so the bit takes precedence. The
        // loop does not stop at a match: of two variables with one name the later one counts.
        for (size_t v = 0; v < vars.size() && !bit; ++v)
            if (vars[v].name == name)
                var = int(v);
        // T means the step time only as long as no variable bears that name.
        if (!bit && var < 0 && name == QLatin1String("T"))
            return zeitVgl(t, AblTok::SchZeit, 0, QStringLiteral("T"));
        if (!bit && var < 0 && namen) {
            bit = namen(name);
            // Inputs take 0 to 15, outputs start at 16: a channel name resolving to 19 is A0.3 and
            // is refused.
            if (bit && *bit >= 16)
                return falsch(
                    QStringLiteral("%1 ist ein Ausgang; eine Bedingung liest Eingänge und Merker.").arg(Zit(name)));
        }
        if (bit) {
            AblTer b{AblTok::Bit, vorFla, uint8_t(*bit / 8), uint8_t(*bit % 8)};
            QString tex = QStringLiteral("E%1.%2").arg(b.kanal).arg(b.bit);
            if (!vorFla && am() && (Wort(w[i], "steigt") || w[i] == QStringLiteral("fällt"))) {
                b.flanke = Wort(w[i], "steigt") ? 1 : -1;
                ++i;
            } else if (!vorFla && am() && w[i] == QLatin1String("=")) {
                // E0.3 = 1 / E0.3 = 0 as version 1 writes a level.
                if (i + 1 >= w.size() || (w[i + 1] != QLatin1String("0") && w[i + 1] != QLatin1String("1")))
                    return falsch(QStringLiteral("Nach %1 = steht 0 oder 1.").arg(Zit(tex)));
                const bool eins = w[i + 1] == QLatin1String("1");
                i += 2;
                // "E0.3 = 0" becomes the terms Bit, Nicht, just as "NICHT E0.3" does, so the text
                // written back reads to an equal condition.
                rpn.push_back(b);
                if (!eins)
                    rpn.push_back({AblTok::Nicht});
                t = eins ? tex : QStringLiteral("NICHT ") + tex;
                return true;
            }
            rpn.push_back(b);
            t = tex + (b.flanke > 0 ? QStringLiteral(" steigt") : b.flanke < 0 ? QStringLiteral(" fällt") : QString());
            return true;
        }
        if (var < 0)
            return falsch(QStringLiteral("Unbekannter Name %1: weder E0.0 … E1.7, noch ein Kanalname, noch ein Merker, "
                                         "Zähler oder Zeitgeber des Programms.")
                              .arg(Zit(name)));
        if (vorFla)
            return falsch(QStringLiteral("Eine Flanke gibt es nur an einem Eingang, nicht an %1.").arg(Zit(name)));
        switch (vars[size_t(var)].art) {
        case AblVarArt::Merker:
            rpn.push_back({AblTok::Merker, 0, 0, 0, int16_t(var)});
            t = name;
            return true;
        case AblVarArt::Zeitgeber:
            return zeitVgl(t, AblTok::Zeitgeber, var, name);
        case AblVarArt::Zaehler: {
            const std::optional<AblVgl> v = am() ? VglVon(w[i]) : std::nullopt;
            if (!v)
                return falsch(QStringLiteral("Nach dem Zähler %1 steht ein Vergleich (Beispiel: %1 >= 3).").arg(name));
            ++i;
            bool ok = false;
            const qint64 z = jetzt().toLongLong(&ok);
            // The limit 1000000000 has 10 digits; the length test also refuses a small number
            // padded with zeros beyond that. AblKet stops counting at the same limit.
            if (!ok || z < 0 || z > 1000000000 || jetzt().size() > 10)
                return falsch(
                    QStringLiteral("Der Zähler %1 vergleicht mit einer ganzen Zahl 0 bis 1000000000, nicht mit %2.")
                        .arg(name, Zit(jetzt())));
            ++i;
            rpn.push_back({AblTok::Zaehler, 0, 0, 0, int16_t(var), *v, z});
            t = QStringLiteral("%1 %2 %3").arg(name, VglTex(*v)).arg(z);
            return true;
        }
        }
        return false;
    }
    // Serves the step time and the timers alike; for T, var is 0 and is not used in evaluation. "T
    // >= 2 s" gives SchZeit, Ge and wert 2000.
    bool zeitVgl(QString& t, AblTok art, int var, const QString& name)
    {
        const std::optional<AblVgl> v = am() ? VglVon(w[i]) : std::nullopt;
        if (!v)
            return falsch(QStringLiteral("Nach %1 steht ein Vergleich mit einer Zeit (Beispiel: %2 >= 2 s).")
                              .arg(Zit(name), name));
        ++i;
        qint64 ms = 0;
        if (!AblForDau(w, i, ms, f))
            return false;
        rpn.push_back({art, 0, 0, 0, int16_t(var), *v, ms});
        t = QStringLiteral("%1 %2 %3").arg(name, VglTex(*v), AblForDauTex(ms));
        return true;
    }
};

}  // namespace

// The two-character signs stand before the single ones in the pattern, or ">=" would fall apart
// into ">" and "=". "T>=2s" gives "T", ">=", "2s"; white space only separates.
QStringList AblForTok(const QString& text)
{
    static const QRegularExpression rx(QStringLiteral("\\(|\\)|>=|<=|<>|=|>|<|↑|↓|[^\\s()<>=↑↓]+"));
    QStringList w;
    for (auto it = rx.globalMatch(text); it.hasNext();)
        w << it.next().captured(0);
    return w;
}

// Accepts the unit joined to the number or as the next word, and moves i by one or two words
// accordingly. On failure i and ms keep their values.
bool AblForDau(const QStringList& w, int& i, qint64& ms, QString* f)
{
    static const QRegularExpression rx(QStringLiteral("^(\\d{1,9})(ms|s|min|h)?$"));
    const QString a = i < w.size() ? w[i] : QString();
    const auto m = rx.match(a);
    QString ein = m.captured(2);
    int n = 1;
    if (m.hasMatch() && ein.isEmpty() && i + 1 < w.size()) {
        ein = w[i + 1];
        n = 2;
    }
    qint64 f0 = 0;
    if (ein == QLatin1String("ms"))
        f0 = 1;
    else if (ein == QLatin1String("s"))
        f0 = 1000;
    else if (ein == QLatin1String("min"))
        f0 = 60000;
    else if (ein == QLatin1String("h"))
        f0 = 3600000;
    const qint64 z = m.captured(1).toLongLong();
    // At most 9 digits times 3600000 stays far within 64 bits, so the product can be compared with
    // the limit of 360000000 ms directly.
    if (!m.hasMatch() || f0 == 0 || z * f0 > 100LL * 3600000) {
        *f = QStringLiteral("Zeit erwartet als Zahl und Einheit ms, s, min oder h bis 100 h (Beispiel: 2 s), nicht %1.")
                 .arg(Zit(a.isEmpty() ? QStringLiteral("nichts") : a));
        return false;
    }
    ms = z * f0;
    i += n;
    return true;
}

// Picks the largest unit that divides the time without remainder: 120000 gives "2 min", 90000
// gives "90 s", 1500 gives "1500 ms". Zero divides by every unit and is kept out of the first
// three cases, giving "0 ms".
QString AblForDauTex(qint64 ms)
{
    if (ms != 0 && ms % 3600000 == 0)
        return QStringLiteral("%1 h").arg(ms / 3600000);
    if (ms != 0 && ms % 60000 == 0)
        return QStringLiteral("%1 min").arg(ms / 60000);
    if (ms != 0 && ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

// True does not mean that every word was used: i then stands on the first word that is not part of
// the condition, and the caller has to deal with the rest. f is written only on success; fehler
// may be null.
bool AblForLes(const QStringList& w, int& i, const std::vector<AblVar>& vars, const AblNamBit& namen,
               const std::function<bool(const QString&)>& ende, AblFor& f, QString* fehler)
{
    QString grund;
    Les l{w, i, vars, namen, ende, {}, &grund};
    QString t;
    if (!l.oder(t)) {
        if (fehler)
            *fehler = grund;
        return false;
    }
    // The descent stops at a closing parenthesis it did not open, so a surplus one shows up here.
    if (i < w.size() && w[i] == QLatin1String(")")) {
        if (fehler)
            *fehler = QStringLiteral("Eine Klammer „)“ ohne „(“.");
        return false;
    }
    f = AblFor{std::move(l.rpn), t};
    return true;
}

bool AblVglWer(AblVgl v, qint64 a, qint64 b)
{
    switch (v) {
    case AblVgl::Ge:
        return a >= b;
    case AblVgl::Gt:
        return a > b;
    case AblVgl::Le:
        return a <= b;
    case AblVgl::Lt:
        return a < b;
    case AblVgl::Eq:
        return a == b;
    case AblVgl::Ne:
        return a != b;
    }
    return false;
}

bool AblForWer(const AblFor& f, const AblForUmg& u)
{
    // A stack of at most as many values as terms; conditions are short.
    bool st[64];
    // A condition read by AblForLes needs at most 63 places: 31 levels (0 to 30 open) with up to
    // two waiting left operands each, one for ODER and one for UND, plus the current value.
    int n = 0;
    for (const AblTer& t : f.rpn) {
        bool v = false;
        switch (t.art) {
        case AblTok::Bit: {
            const bool an = (u.e[t.kanal] >> t.bit) & 1;
            const bool war = (u.eVor[t.kanal] >> t.bit) & 1;
            // An edge compares the bit in e with the same bit in eVor; with flanken false it does
            // not hold, whatever the inputs are.
            v = t.flanke == 0 ? an : !u.flanken ? false : t.flanke > 0 ? (an && !war) : (!an && war);
            break;
        }
        case AblTok::Merker:
            v = u.merker && size_t(t.var) < u.merker->size() && (*u.merker)[size_t(t.var)];
            break;
        case AblTok::Zaehler:
            v = u.zaehler && size_t(t.var) < u.zaehler->size() && AblVglWer(t.vgl, (*u.zaehler)[size_t(t.var)], t.wert);
            break;
        case AblTok::Zeitgeber: {
            // A timer that is not running has -1 and fails every comparison, so "Pause < 2 s" is
            // false then too, while "NICHT Pause >= 2 s" is true.
            const qint64 z = u.zeitMs && size_t(t.var) < u.zeitMs->size() ? (*u.zeitMs)[size_t(t.var)] : -1;
            v = z >= 0 && AblVglWer(t.vgl, z, t.wert);
            break;
        }
        case AblTok::SchZeit:
            v = AblVglWer(t.vgl, u.schrittMs, t.wert);
            break;
        case AblTok::Nicht:
            // Operators change the stack in place and skip the push at the end of the loop.
            if (n > 0)
                st[n - 1] = !st[n - 1];
            continue;
        case AblTok::Und:
        case AblTok::Oder:
            if (n >= 2) {
                st[n - 2] = t.art == AblTok::Und ? (st[n - 2] && st[n - 1]) : (st[n - 2] || st[n - 1]);
                --n;
            }
            continue;
        }
        if (n < 64)
            st[n++] = v;
    }
    // The result is the top value; a condition without terms is false.
    return n > 0 && st[n - 1];
}
