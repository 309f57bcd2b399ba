// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring analysis against the simulated module's fault model: each row
// injects faults, walks the test's patterns through the looped-back lines
// and names the verdict of every line that is not in order.
#include "bus/SimFeh.h"
#include "wiring/VerAna.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::vector<SimFeh>)

namespace {

using A = SimFehArt;

std::vector<VerSch> Lauf(const std::vector<SimFeh>& fehler)
{
    std::vector<VerSch> s;
    for (uint16_t aus : VerMus())
        s.push_back({aus, SimRueck(aus, fehler)});
    return s;
}

// "A0.3=bleibt auf 0;A1.0=offen" -> verdict per line, the rest in order.
QStringList Erwartet(const QString& abw)
{
    QStringList tex;
    for (int i = 0; i < VerLeiAnz; ++i)
        tex << QStringLiteral("in Ordnung");
    for (const QString& teil : abw.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString lei = teil.section(QLatin1Char('='), 0, 0);
        const int nr = lei.mid(1, 1).toInt() * 8 + lei.mid(3, 1).toInt();
        tex[nr] = teil.section(QLatin1Char('='), 1);
    }
    return tex;
}

}  // namespace

class TstVerAna : public QObject {
    Q_OBJECT
private slots:
    void muster();
    void fehlerTabelle_data();
    void fehlerTabelle();
    void ohneMuster();
};

void TstVerAna::muster()
{
    // Every line once alone at 1 and once alone at 0.
    const std::vector<uint16_t> m = VerMus();
    QCOMPARE(m.size(), size_t(32));
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(m[static_cast<size_t>(i)], uint16_t(1u << i));
        QCOMPARE(m[static_cast<size_t>(16 + i)], uint16_t(~(1u << i)));
    }
}

void TstVerAna::fehlerTabelle_data()
{
    QTest::addColumn<std::vector<SimFeh>>("fehler");
    QTest::addColumn<QString>("abweichung");
    QTest::addColumn<QString>("summe");

    const QString ein = QStringLiteral("bleibt auf 1 oder offen");
    std::vector<SimFeh> keinStecker;
    for (int16_t i = 0; i < 16; ++i)
        keinStecker.push_back({A::Offen, i});
    QString alleOffen;
    for (int i = 0; i < 16; ++i)
        alleOffen += QStringLiteral("A%1.%2=offen;").arg(i / 8).arg(i % 8);

    QTest::newRow("gesund") << std::vector<SimFeh>{} << QString() << QStringLiteral("Alle 16 Leitungen in Ordnung.");
    QTest::newRow("A0.0 bleibt auf 0") << std::vector<SimFeh>{{A::Null, 0}} << QStringLiteral("A0.0=bleibt auf 0")
                                       << QStringLiteral("1 von 16 Leitungen fehlerhaft.");
    QTest::newRow("A1.7 bleibt auf 1") << std::vector<SimFeh>{{A::Eins, 15}} << QStringLiteral("A1.7=") + ein
                                       << QStringLiteral("1 von 16 Leitungen fehlerhaft.");
    QTest::newRow("A0.5 offen") << std::vector<SimFeh>{{A::Offen, 5}} << QStringLiteral("A0.5=") + ein
                                << QStringLiteral("1 von 16 Leitungen fehlerhaft.");
    QTest::newRow("A0.1 mit A0.2") << std::vector<SimFeh>{{A::Kurz, 1, 2}}
                                   << QStringLiteral("A0.1=verbunden mit Leitung A0.2;A0.2=verbunden mit Leitung A0.1")
                                   << QStringLiteral("2 von 16 Leitungen fehlerhaft.");
    QTest::newRow("A0.4 mit A1.4") << std::vector<SimFeh>{{A::Kurz, 12, 4}}
                                   << QStringLiteral("A0.4=verbunden mit Leitung A1.4;A1.4=verbunden mit Leitung A0.4")
                                   << QStringLiteral("2 von 16 Leitungen fehlerhaft.");
    // Two faults at once.
    QTest::newRow("0 und 1") << std::vector<SimFeh>{{A::Null, 2}, {A::Eins, 9}}
                             << QStringLiteral("A0.2=bleibt auf 0;A1.1=") + ein
                             << QStringLiteral("2 von 16 Leitungen fehlerhaft.");
    QTest::newRow("kurz und offen") << std::vector<SimFeh>{{A::Kurz, 0, 1}, {A::Offen, 12}}
                                    << QStringLiteral("A0.0=verbunden mit Leitung A0.1;A0.1=verbunden mit Leitung "
                                                      "A0.0;A1.4=") + ein
                                    << QStringLiteral("3 von 16 Leitungen fehlerhaft.");
    QTest::newRow("zwei Kurzschlüsse") << std::vector<SimFeh>{{A::Kurz, 0, 7}, {A::Kurz, 14, 15}}
                                       << QStringLiteral("A0.0=verbunden mit Leitung A0.7;A0.7=verbunden mit Leitung "
                                                         "A0.0;A1.6=verbunden mit Leitung A1.7;A1.7=verbunden mit "
                                                         "Leitung A1.6")
                                       << QStringLiteral("4 von 16 Leitungen fehlerhaft.");
    // Two shorts sharing a line join three lines.
    QTest::newRow("drei verbunden") << std::vector<SimFeh>{{A::Kurz, 6, 7}, {A::Kurz, 7, 8}}
                                    << QStringLiteral("A0.6=verbunden mit Leitungen A0.7 und A1.0;A0.7=verbunden mit "
                                                      "Leitungen A0.6 und A1.0;A1.0=verbunden mit Leitungen A0.6 "
                                                      "und A0.7")
                                    << QStringLiteral("3 von 16 Leitungen fehlerhaft.");
    // A line held at 0 holds its short partner too; the short is hidden.
    QTest::newRow("0 mit Kurzschluss") << std::vector<SimFeh>{{A::Null, 4}, {A::Kurz, 4, 5}}
                                       << QStringLiteral("A0.4=bleibt auf 0;A0.5=bleibt auf 0")
                                       << QStringLiteral("2 von 16 Leitungen fehlerhaft.");
    QTest::newRow("1 mit Kurzschluss") << std::vector<SimFeh>{{A::Eins, 3}, {A::Kurz, 10, 3}}
                                       << QStringLiteral("A0.3=%1;A1.2=%1").arg(ein)
                                       << QStringLiteral("2 von 16 Leitungen fehlerhaft.");
    // Without the plug the inputs may hold any level: 0, or some 0 and some 1.
    std::vector<SimFeh> aufNull, gemischt;
    QString alleNull, nullUndEins;
    for (int16_t i = 0; i < 16; ++i) {
        aufNull.push_back({A::Null, i});
        gemischt.push_back({i < 8 ? A::Null : A::Eins, i});
        alleNull += QStringLiteral("A%1.%2=bleibt auf 0;").arg(i / 8).arg(i % 8);
        nullUndEins += QStringLiteral("A%1.%2=%3;").arg(i / 8).arg(i % 8).arg(i < 8 ? QStringLiteral("bleibt auf 0") : ein);
    }
    const QString stecker = QStringLiteral("Kein Eingang folgt seinem Ausgang: Ist der Prüfstecker aufgesteckt?");
    QTest::newRow("kein Stecker, Eingänge auf 0") << aufNull << alleNull << stecker;
    QTest::newRow("kein Stecker, Eingänge gemischt") << gemischt << nullUndEins << stecker;
    QTest::newRow("kein Stecker") << keinStecker << alleOffen
                                  << QStringLiteral("Kein Eingang folgt seinem Ausgang: Ist der Prüfstecker "
                                                    "aufgesteckt?");
}

void TstVerAna::fehlerTabelle()
{
    QFETCH(std::vector<SimFeh>, fehler);
    QFETCH(QString, abweichung);
    QFETCH(QString, summe);
    const VerBer ber = VerAus(Lauf(fehler));
    const QStringList soll = Erwartet(abweichung);
    for (int i = 0; i < VerLeiAnz; ++i)
        QCOMPARE(VerLeiNam(i) + QLatin1Char('=') + VerTex(ber[static_cast<size_t>(i)]),
                 VerLeiNam(i) + QLatin1Char('=') + soll[i]);
    QCOMPARE(VerSum(ber), summe);
}

void TstVerAna::ohneMuster()
{
    // A line that reads its output inverted fits no fault: "fehlerhaft".
    std::vector<VerSch> s = Lauf({});
    for (VerSch& x : s)
        x.ein = static_cast<uint16_t>(x.ein ^ 1u);
    const VerBer ber = VerAus(s);
    QCOMPARE(VerTex(ber[0]), QStringLiteral("fehlerhaft"));
    QCOMPARE(VerTex(ber[1]), QStringLiteral("in Ordnung"));
}

QTEST_APPLESS_MAIN(TstVerAna)
#include "tst_verana.moc"
