// SPDX-License-Identifier: GPL-3.0-or-later
// Text boundaries for screen readers: every offset of every kind of text,
// at, before and after, ends with a segment of the text itself; and a
// line edit of the program answers through them (Qt 6.4's own hangs at
// the end of the text).
#include "shared/TexGre.h"
#include "shared/TexZug.h"
#include "shared/ZugSti.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

namespace {

const QAccessible::TextBoundaryType Arten[] = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                               QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary,
                                               QAccessible::LineBoundary, QAccessible::NoBoundary};

}  // namespace

class TstTexGre : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ZugFabEin(); }

    void jederOrt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("leer") << QString();
        QTest::newRow("ein Zeichen") << QStringLiteral("Z");
        QTest::newRow("Wort") << QStringLiteral("Pumpe");
        QTest::newRow("Umlaute") << QStringLiteral("Größe Ölfass übrig");
        QTest::newRow("Blanks an den Enden") << QStringLiteral("  Motor links  ");
        QTest::newRow("nur Blanks") << QStringLiteral("   ");
        QTest::newRow("Sätze") << QStringLiteral("Angehalten in Schritt 2. Weiter?  Ja!");
        QTest::newRow("Zeilen") << QStringLiteral("eins\nzwei\n\ndrei\n");
        QTest::newRow("Ersatzpaar") << QStringLiteral("a\U0001F600b");
        QTest::newRow("Adresse") << QStringLiteral("0378");
    }
    // At every offset from 0 to the length and a few outside, for every
    // kind: the answer is the text between its bounds, inside the text,
    // and the segments before and after meet the one at the offset.
    void jederOrt()
    {
        QFETCH(QString, text);
        const int n = static_cast<int>(text.size());
        for (QAccessible::TextBoundaryType art : Arten) {
            for (int pos = -3; pos <= n + 2; ++pos) {
                const QByteArray wo = QByteArray::number(art) + " @" + QByteArray::number(pos);
                const TexGreErg bei = TexGre(text, pos, art, TexLag::Bei);
                const TexGreErg vor = TexGre(text, pos, art, TexLag::Vor);
                const TexGreErg nach = TexGre(text, pos, art, TexLag::Nach);
                if ((pos < 0 && pos != -1) || pos > n) {
                    QVERIFY2(bei == TexGreErg{} && vor == TexGreErg{} && nach == TexGreErg{}, wo);
                    continue;
                }
                const int p = pos == -1 ? n : pos;
                for (const TexGreErg& e : {bei, vor, nach}) {
                    QVERIFY2(0 <= e.anfang && e.anfang <= e.ende && e.ende <= n, wo);
                    QCOMPARE(e.text, text.mid(e.anfang, e.ende - e.anfang));
                }
                if (p < n) {
                    QVERIFY2(bei.anfang <= p && p < bei.ende, wo);
                    QVERIFY2(bei.anfang > 0 ? vor.ende == bei.anfang && vor.anfang < vor.ende : vor.text.isEmpty(), wo);
                    QVERIFY2(bei.ende < n ? nach.anfang == bei.ende && nach.anfang < nach.ende : nach.text.isEmpty(), wo);
                } else if (art == QAccessible::CharBoundary) {
                    QVERIFY2(bei.text.isEmpty() && bei.anfang == n && nach.text.isEmpty(), wo);
                    QVERIFY2(n == 0 || (vor.ende == n && !vor.text.isEmpty()), wo);
                } else {
                    // At the end: the last segment, nothing after it.
                    QVERIFY2(bei.ende == n && nach.text.isEmpty() && nach.anfang == n, wo);
                    QVERIFY2(n == 0 || bei.anfang < n || text.endsWith(QLatin1Char('\n')), wo);
                }
            }
            // The segments one after the other are the whole text.
            QString ganz;
            for (int pos = 0; pos < n;) {
                const TexGreErg e = TexGre(text, pos, art, TexLag::Bei);
                QVERIFY(e.ende > pos);
                ganz += e.text;
                pos = e.ende;
            }
            QCOMPARE(ganz, text);
        }
    }

    void stuecke_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QAccessible::TextBoundaryType>("art");
        QTest::addColumn<int>("lag");
        QTest::addColumn<QString>("stueck");
        QTest::addColumn<int>("anfang");
        const auto W = QAccessible::WordBoundary;
        const auto C = QAccessible::CharBoundary;
        const auto S = QAccessible::SentenceBoundary;
        const auto L = QAccessible::LineBoundary;
        const int Bei = int(TexLag::Bei), Vor = int(TexLag::Vor), Nach = int(TexLag::Nach);
        QTest::newRow("Wort am Ende") << "Pumpe" << 5 << W << Bei << "Pumpe" << 0;
        QTest::newRow("Wort vor dem Ende") << "Pumpe" << 5 << W << Vor << "" << 0;
        QTest::newRow("Wort mit Blank") << "Pumpe an" << 2 << W << Bei << "Pumpe " << 0;
        QTest::newRow("Wort danach") << "Pumpe an" << 0 << W << Nach << "an" << 6;
        QTest::newRow("Blanks vorn") << "  ab cd " << 1 << W << Bei << "  " << 0;
        QTest::newRow("Wort nach Blanks") << "  ab cd " << 2 << W << Bei << "ab " << 2;
        QTest::newRow("Umlautwort") << "Größe Öl" << 7 << W << Bei << "Öl" << 6;
        QTest::newRow("Zeichen Umlaut") << "Größe" << 2 << C << Bei << "ö" << 2;
        QTest::newRow("Zeichen vor dem Ende") << "888" << 3 << C << Vor << "8" << 2;
        QTest::newRow("Zeichen am Ende") << "888" << 3 << C << Bei << "" << 3;
        QTest::newRow("Ersatzpaar ganz") << "a\U0001F600b" << 1 << C << Bei << "\U0001F600" << 1;
        QTest::newRow("Satz") << "Ein Satz. Noch einer." << 12 << S << Bei << "Noch einer." << 10;
        QTest::newRow("Satz davor") << "Ein Satz. Noch einer." << 12 << S << Vor << "Ein Satz. " << 0;
        QTest::newRow("Zeile") << "a\nb" << 1 << L << Bei << "a\n" << 0;
        QTest::newRow("letzte Zeile am Ende") << "a\nb" << 3 << L << Bei << "b" << 2;
    }
    void stuecke()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(QAccessible::TextBoundaryType, art);
        QFETCH(int, lag);
        QFETCH(QString, stueck);
        QFETCH(int, anfang);
        const TexGreErg e = TexGre(text, pos, art, static_cast<TexLag>(lag));
        QCOMPARE(e.text, stueck);
        QCOMPARE(e.anfang, anfang);
    }

    // A plain line edit answers through the program's interface, also at
    // the end of its text, where Qt's own never returns.
    void zeilenfeld()
    {
        QLineEdit feld(QStringLiteral("Pumpe"));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&feld);
        QVERIFY(a && a->textInterface());
        int anfang = -9, ende = -9;
        QCOMPARE(a->textInterface()->textAtOffset(5, QAccessible::WordBoundary, &anfang, &ende), QStringLiteral("Pumpe"));
        QCOMPARE(anfang, 0);
        QCOMPARE(ende, 5);
        QCOMPARE(a->textInterface()->textBeforeOffset(-1, QAccessible::CharBoundary, &anfang, &ende), QStringLiteral("e"));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Pumpe"));
        feld.setEchoMode(QLineEdit::Password);
        QCOMPARE(a->textInterface()->textAtOffset(0, QAccessible::NoBoundary, &anfang, &ende), QStringLiteral("*****"));
    }
};

QTEST_MAIN(TstTexGre)
#include "tst_texgre.moc"
